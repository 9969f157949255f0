// Helpers the note functions share: the main layout, page heights and clamped note boxes.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/noterecord.h"
#include "document/nmrdocument.h"

// The main layout of the current page, or none.
inline Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

// A page coordinate as a note box value: truncated toward zero, clamped to 16 bits, 0 for NaN.
inline int16_t BoxValue(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767) return 32767;
  if (v <= -32768) return -32768;
  return static_cast<int16_t>(v);
}

// Whether a layout shows only free notes ("notes" without "labels").
inline bool ShowsOnlyFreeNotes(const Layout& layout) {
  return (layout.mode & kModeNotes) && !(layout.mode & kModeLabels);
}
