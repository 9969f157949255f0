// Which items of the document view's menus are enabled, and the retitled close item.
#pragma once

#include <string>

struct NMRdocument;

struct MenuItemState {
  bool enabled = true;
  std::string title;  // empty: the item keeps its title
};

// By tag: 103 close ("Close Extract" while an extract is shown), 202/205 (notes selected and
// shown), 204 paste (transformed, no extract, and pasteboardGood: the clipboard holds something
// the document can take), 206 (transformed), 301 add page (no extract, fewer than 20 pages).
MenuItemState ValidateViewMenuItem(const NMRdocument& doc, int tag, bool pasteboardGood);
// An extract of the document's spectrum is shown.
bool ShowsExtract(const NMRdocument& doc);
