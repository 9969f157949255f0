/*
 * Works out a menu item's state from the document and the caller's word on the clipboard; tags
 * without a case stay enabled and keep their title.
 */
#include "shell/menuvalidation.h"

#include "document/nmrdocument.h"
#include "shell/contextualmenus.h"

bool ShowsExtract(const NMRdocument& doc) { return !doc.extractPages.empty(); }

MenuItemState ValidateViewMenuItem(const NMRdocument& doc, int tag, bool pasteboardGood) {
  // False without a spectrum too, which disables 204 and 206.
  const bool transformed = doc.spectrum && doc.spectrum->level == 0;
  const bool extract = ShowsExtract(doc);
  MenuItemState state;
  switch (tag) {
    case 103:
      // Set in both cases, so the title goes back to "Close" once the extract is gone.
      state.title = extract ? "Close Extract" : "Close";
      break;
    case 202:
    case 205:
      state.enabled = doc.selectionState == 2 && ShowsNotes(doc);
      break;
    case 204:
      state.enabled = transformed && !extract && pasteboardGood;
      break;
    case 206:
      state.enabled = transformed;
      break;
    case 301:
      state.enabled = !extract && NumberOfPages(doc) < 20;
      break;
    default:
      break;
  }
  return state;
}
