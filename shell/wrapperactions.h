// The menu commands of a document window, as functions of the document: each reads the
// sender's tag where one action serves several items, calls one command of the document or
// spectrum core or a launcher, and asks for a redraw. What needs the window itself (questions,
// the page-layout sheet, the colour panel, saving and reverting) goes through WrapperUI.
#pragma once

#include <string>

#include "platform/color.h"
#include "shell/wrappertags.h"

struct NMRdocument;

class WrapperUI {
 public:
  virtual ~WrapperUI() = default;
  // A question with a default button and "Cancel"; true for the default button.
  virtual bool confirm(const std::string& message, const std::string& informative, const std::string& button) = 0;
  virtual void runPageLayout() = 0;
  // Closes the colour panel when it is shown, else shows it with the colour.
  virtual void toggleColorPanel(const RGBColor& colour) = 0;
  virtual void save() = 0;
  virtual void revert() = 0;
  virtual std::string documentTitle() const = 0;
};

struct ActionSender {
  int tag = 0;
  bool button = false;  // a palette button rather than a menu item
};

// Runs the action on the document. False when it was refused (a disposed document) or there was
// nothing to run it with.
bool RunWrapperAction(NMRdocument& doc, WrapperAction action, ActionSender sender, WrapperUI& ui);

// The page, view, clipboard and tool actions (part of RunWrapperAction).
bool RunPageAndViewAction(NMRdocument& doc, WrapperAction action, ActionSender sender, WrapperUI& ui);

// Single commands, for callers and tests.
void FourierCommand(NMRdocument& doc, ActionSender sender);
void DeletePagesCommand(NMRdocument& doc, int tag);
void DeletePageCommand(NMRdocument& doc);
void ShowHideCommand(NMRdocument& doc, int tag);
void PlotModeCommand(NMRdocument& doc, int tag);
void SetColorCommand(NMRdocument& doc, const RGBColor& colour, int index);
void LevelsAndColorsCommand(NMRdocument& doc, WrapperUI& ui);
void MultipletCommand(NMRdocument& doc);

// The content size a proposed window content size (w, h) becomes: kept in the page's
// proportions unless the document has "free size".
struct ContentSize {
  double width, height;
};
ContentSize ConstrainedContentSize(const NMRdocument& doc, ContentSize proposed);
