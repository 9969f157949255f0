// Which menu items of a document window are enabled, ticked or retitled, decided by the item's
// tag from the document's state alone. The window applies the result to its QActions.
#pragma once

#include <string>
#include <vector>

#include "shell/wrappertags.h"

struct NMRdocument;

struct WrapperItemState {
  bool enabled = true;
  bool checkable = false;  // the item carries a tick
  bool checked = false;
  std::string title;       // empty: the item keeps its title
};

// The state of the item with this tag. A disposed document or one without a spectrum enables
// nothing; an item whose action needs a launcher that is not installed is disabled.
WrapperItemState ValidateMenuTag(NMRdocument& doc, int tag);

// The page items that follow the fixed items of the page menu: one per page, "Page %d", tag
// 350 + p, the current page ticked.
struct PageMenuItem {
  int tag;
  std::string title;
  bool checked;
};
std::vector<PageMenuItem> PageMenuItems(const NMRdocument& doc);

// True when the launcher an action needs is installed (always for actions built in).
bool ActionAvailable(WrapperAction action);
