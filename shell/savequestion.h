// Whether closing a document window (or quitting) must ask to save it, and what the question
// offers. A document differs when the property list saving would write now is not the one it
// had when it was opened or last saved, the window frame aside.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/plist.h"

struct NMRdocument;

// What saving would write now, without the window frame; none when there is nowhere to save
// (a blank data set, a simulation, a document no saver is installed for).
std::optional<PValue> SavedForm(NMRdocument& doc);

// The saved form of a document when it was opened or last saved.
class SaveBaseline {
 public:
  void remember(NMRdocument& doc) { form_ = SavedForm(doc); }
  bool differs(NMRdocument& doc) const;

 private:
  std::optional<PValue> form_;
};

enum class CloseAction {
  Close,           // nothing to ask: close
  SaveAndClose,    // "iAutoSaving": save without asking
  Ask,             // "Save", "Don't Save", "Cancel"
  AskCannotSave,   // "Don't Save", "Cancel", with the reason
};

struct CloseQuestion {
  CloseAction action = CloseAction::Close;
  std::string message;      // "Do you want to save the changes made to "title"?"
  std::string informative;  // why it cannot be saved, or that changes are lost
};

// The question for a document whose window is about to close.
CloseQuestion AskBeforeClosing(NMRdocument& doc, const SaveBaseline& baseline, const std::string& title);

// The answers of the question's buttons.
enum class CloseAnswer { Save, DontSave, Cancel };
// Whether the window may close after the answer; save is called for CloseAnswer::Save (and for
// SaveAndClose) and a failed save keeps the window.
bool MayClose(CloseAction action, CloseAnswer answer, const std::function<bool()>& save);
