// The pieces of DoContentClick: one click's state and the drags it can turn into.
#pragma once

#include <cstdint>

#include "document/page.h"

struct NMRdocument;
struct Note;

struct ContentClick {
  NMRdocument& doc;
  uint32_t modifiers = 0;
  int clicks = 1;
  int tool = 0;
  Layout* layout = nullptr;
  PagePoint view;        // the click, view points (clamped by the conversion)
  PagePoint rawPage;     // view / zoom, not clamped
  PagePoint page;        // the converted page point
  PagePoint ppm;         // X ppm, Y ppm (intensity in 1D)
  int marks[2] = {-1, -1};
  Note* note = nullptr;
  bool handle = false;
  bool inFragment = false;
  int hit = 0;
  double threshold = 0;  // tool 4
  bool temporaryYMark = false;
  int redraw = 0;        // mask applied at the end
};

// True when the drag ended because the document went away: nothing may be touched then.
bool DragScaleArea(ContentClick& c);
bool DragMark(ContentClick& c, bool vertical);
bool DragEdge(ContentClick& c);
bool DragNoteHandle(ContentClick& c, Note& note);
bool DragRubberBand(ContentClick& c);
bool DragOutOfWindow(ContentClick& c);
// Whether row and column traces follow the marks of the layout (a page redraw is needed).
bool TracesFollowMarks(NMRdocument& doc, const Layout& layout);
