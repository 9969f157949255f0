// Creation, copying and disposal of pages.
#include "document/page.h"

#include <algorithm>
#include <new>

#include "document/brokenaxis.h"
#include "document/pagesettings.h"

namespace {

uint16_t SheetSide(int points) { return static_cast<uint16_t>(std::clamp(points, 0, 65535)); }

}  // namespace

void GenericFont(Page& page) {
  PageSettings s = CurrentPageSettings();
  try {
    page.font = s.fontName ? *s.fontName : std::string("Geneva");
  } catch (const std::bad_alloc&) {
    // The page keeps the font it had.
  }
  page.fontSize = static_cast<uint8_t>(std::clamp(s.fontSize, 0, 255));
}

void ResetContourLevels(Layout& layout) {
  layout.ContourLev[0] = 6;
  layout.ContourLev[1] = 3;
  layout.ratio = 1.414f;
}

std::unique_ptr<Page> CreateGenericPage(bool is2D, int width, int height, int dimensionality) {
  try {
    PageSettings s = CurrentPageSettings();
    auto page = std::make_unique<Page>();
    page->width = SheetSide(width);
    page->height = SheetSide(height);
    GenericFont(*page);
    page->scaleUnit = 2;  // ppm
    page->integralDigits = static_cast<uint8_t>(std::clamp(s.integralDigits, 0, 255));
    page->normalization = 1.0f;
    page->color1 = s.color1;
    page->color2 = s.color2;
    page->layouts.resize(1);

    Layout& L = page->layouts[0];
    L.hproj = L.vproj = 1;
    L.threshold = 1;
    L.mode = kModeXAxis | kModeAutoScalePending | (s.notesFromStart ? uint32_t{kModeNotes} : 0u);
    // One fragment whose values FitPageToSpectrum sets: index 0 names no dimension, so the first
    // fit gives the axis the full window of the spectrum.
    L.X.values = {0, 0};
    L.X.NumFrags = 1;
    L.box.x = L.box.y = -1;     // computed by ResizeLayout
    L.mainscale = page->height;  // lets the font-size loop of ResizeLayout run once
    L.Z = 20000;
    if (is2D) {
      L.mode |= kModeYAxis | kModeGrid;
      if (dimensionality == 1) L.mode |= kStackedPlot;
      ResetContourLevels(L);
      L.Y.values = {0, 0};
      L.Y.NumFrags = 1;
    } else {
      L.ratio = 0.02f;
    }
    // On a sheet too small for the page font the layout uses a smaller one: the page takes it,
    // so that the scales are drawn at the size they were laid out for.
    page->fontSize = static_cast<uint8_t>(ResizeLayout(L, page->width, page->height, page->fontSize));
    return page;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<Page> PageClone(const Page& page, bool mainOnly) {
  try {
    std::unique_ptr<Page> copy;
    if (mainOnly) {
      // Copy the page without its layouts, then the main plot alone.
      copy = std::make_unique<Page>();
      copy->width = page.width;
      copy->height = page.height;
      copy->font = page.font;
      copy->fontSize = page.fontSize;
      copy->scaleUnit = page.scaleUnit;
      copy->integralDigits = page.integralDigits;
      copy->normalization = page.normalization;
      copy->color1 = page.color1;
      copy->color2 = page.color2;
      if (!page.layouts.empty()) {
        copy->layouts.push_back(page.layouts[0]);
        KeepFirstFragment(copy->layouts[0].X);
        KeepFirstFragment(copy->layouts[0].Y);
      }
      copy->insetCount = 0;
    } else {
      copy = std::make_unique<Page>(page);
    }
    copy->insetMode = 0;
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DisposePage(std::unique_ptr<Page> page) { page.reset(); }

void DisposeLayout(Layout& layout) {
  for (LayoutAxis* axis : {&layout.X, &layout.Y}) {
    axis->values.clear();
    axis->values.shrink_to_fit();
    axis->NumFrags = 0;
    axis->focus = 0;
  }
}
