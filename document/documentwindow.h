// What the document core needs of a window without knowing window classes: the document window,
// its transparent overlay window, the J manager or relaxation tabulator window tied to a
// document, and the page-miniatures drawer. The application shell implements it; headless
// documents have none. Redraw requests go through RequestRedraw with the Refresh bit mask.
#pragma once

#include <string>

#include "document/page.h"
#include "platform/services.h"

class DocumentWindow : public RedrawTarget {
 public:
  void redraw(int) override {}
  // Closes the window (the shell decides what else goes with it).
  virtual void close() {}
  virtual void setTitle(const std::string&) {}
  virtual std::string title() const { return {}; }
  // The content rectangle of the window's frame, screen points (origin bottom-left).
  virtual PageRect contentRect() const { return {}; }
  // Sets the frame that has this content rectangle and redisplays.
  virtual void setContentRect(const PageRect&) {}
  // Brings the window to the front and makes it key.
  virtual void showNow() {}
  // The file or folder the window's proxy icon stands for.
  virtual void setRepresentedPath(const std::string&) {}
  // Redraws by the Refresh bits at once, not on the next display cycle (inside drags).
  virtual void drawNow(int mask) { redraw(mask); }
  // The platform view whose coordinates a drag reports (TrackMouse): a QWidget in the program;
  // none when the window has no such view (a drag then ends at once, scripted drags go on).
  virtual void* mouseView() { return nullptr; }
};
