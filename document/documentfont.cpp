/*
 * Makes font references and changes the font of a document. Selected notes take the new font
 * first; only if none did does the page font change, and then the main layout is shifted to fit
 * the new size.
 */
#include <algorithm>

#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/overlay.h"

// A null or empty name falls back to Helvetica, and a size of 0 or less keeps FontRef's own
// default.
FontRef MyCreateFontRef(const char* name, double size) {
  FontRef f;
  if (name && *name) f.name = name;
  else f.name = "Helvetica";
  if (size > 0) f.size = size;
  return f;
}

void SetDocumentFont(NMRdocument& doc, const std::string& name, int size) {
  size = std::clamp(size, 1, 255);
  // 1. The selected notes.
  if (doc.selectionState == 2 && ChangeFontToLabels(doc.notes, name, size)) {
    Refresh(doc, 1);
    return;
  }
  // 2. The page font; the main layout makes room for the new size.
  if (!doc.page || doc.page->layouts.empty()) return;
  Page& page = *doc.page;
  Layout& L = page.layouts.front();
  // Going from 10 to 12 gives d = 2: the box starts 2 lower and loses 2 in height, and in 2D also
  // 6 in width. A smaller font gives the space back.
  const int d = size - page.fontSize;
  page.font = name;
  page.fontSize = static_cast<uint8_t>(size);
  L.mainscale += static_cast<float>(d);
  L.box.y += d;
  L.box.height -= d;
  if (L.is2D()) {
    L.box.width -= 3.0 * d;
    L.auxscale -= static_cast<float>(3 * d);
  } else if (L.mode & kModeIntegralValues) {
    L.auxscale += static_cast<float>(d);
    L.box.y += d;
  }
  ResizeLayout(L, page.width, page.height, size);
  Refresh(doc, 7);
}
