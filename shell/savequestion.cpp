/*
 * Decides whether closing would lose changes by comparing the property list saving would write now
 * with a remembered one. AskBeforeClosing turns the result into an action and its texts; the
 * caller puts the question, then gives the answer to MayClose, which runs the save if needed and
 * says whether the window may go. SavedForm serves both sides of the comparison, so whatever it
 * leaves out can never cause a question.
 */
#include "shell/savequestion.h"

#include <unistd.h>

#include <filesystem>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "shell/wrapperhooks.h"

namespace {

bool FolderWritable(const std::string& savedPath) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(savedPath).parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  if (folder.empty()) folder = ".";
  return access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::optional<PValue> SavedForm(NMRdocument& doc) {
  const WrapperHooks& h = ShellHooks();
  if (!h.documentProperty || !doc.plan || (doc.flags & kDocDisposed)) return std::nullopt;
  if (doc.fid && (doc.fid->flags & kFIDNoFile)) return std::nullopt;
  if (h.savedDocumentPath && h.savedDocumentPath(doc).empty()) return std::nullopt;
  std::optional<PValue> form = h.documentProperty(doc);
  // Without this, merely moving or resizing the window would count as a change.
  if (form)
    if (PValue* state = form->find("window state")) state->remove("window frame");
  return form;
}

bool SaveBaseline::differs(NMRdocument& doc) const {
  std::optional<PValue> now = SavedForm(doc);
  // With nowhere to save there is no question; a form now but none remembered counts as a change.
  if (!now) return false;
  return !form_ || !(*now == *form_);
}

CloseQuestion AskBeforeClosing(NMRdocument& doc, const SaveBaseline& baseline, const std::string& title) {
  CloseQuestion q;
  if (!baseline.differs(doc)) return q;
  q.message = "Do you want to save the changes made to \"" + title + "\"?";
  const std::string path = ShellHooks().savedDocumentPath ? ShellHooks().savedDocumentPath(doc) : std::string();
  // Both obstacles are tested before auto-saving, so the user is asked even with that preference
  // on, instead of a save being tried.
  if (doc.flags & kDocReadOnly) {
    q.action = CloseAction::AskCannotSave;
    q.informative = "Its document was written by a newer version of Vosk and cannot be replaced.";
  } else if (!path.empty() && !FolderWritable(path)) {
    q.action = CloseAction::AskCannotSave;
    q.informative = "The folder of the data set is read-only: the changes cannot be saved.";
  } else if (global && (global->flags & kPrefAutoSaving)) {
    q.action = CloseAction::SaveAndClose;
  } else {
    q.action = CloseAction::Ask;
    q.informative = "Your changes will be lost if you don\u2019t save them.";
  }
  return q;
}

// A missing save function counts as a failed save, and Cancel gives false for both asking actions.
bool MayClose(CloseAction action, CloseAnswer answer, const std::function<bool()>& save) {
  switch (action) {
    case CloseAction::Close: return true;
    case CloseAction::SaveAndClose: return save && save();
    case CloseAction::Ask:
      if (answer == CloseAnswer::Save) return save && save();
      return answer == CloseAnswer::DontSave;
    case CloseAction::AskCannotSave: return answer == CloseAnswer::DontSave;
  }
  return false;
}
