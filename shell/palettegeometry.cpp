/*
 * Works out window rectangles beside the palette, decides which buttons a spectrum allows, and
 * stores the palette's corner. The rectangle functions are pure arithmetic with y pointing up, so
 * a larger y is higher on the screen.
 */
#include "shell/palettegeometry.h"

#include <algorithm>
#include <cmath>

#include "core/spectrum.h"
#include "platform/userdefaults.h"

// Screen 1000 by 800 at the origin, palette 40 by 600 at (0, 200): the right strip is 960 by 800
// and the strip below 1000 by 200, so the right one wins. Widths and heights are clamped at 0 for
// a palette reaching past an edge.
PageRect SubtractPalette(const PageRect& s, const PageRect& p) {
  const double leftWidth = std::max(0.0, p.x - s.x);
  const double rightWidth = std::max(0.0, (s.x + s.width) - (p.x + p.width));
  PageRect side = leftWidth >= rightWidth ? PageRect{s.x, s.y, leftWidth, s.height}
                                          : PageRect{p.x + p.width, s.y, rightWidth, s.height};
  const double belowHeight = std::max(0.0, p.y - s.y);
  const double aboveHeight = std::max(0.0, (s.y + s.height) - (p.y + p.height));
  PageRect vertical = belowHeight >= aboveHeight ? PageRect{s.x, s.y, s.width, belowHeight}
                                                 : PageRect{s.x, p.y + p.height, s.width, aboveHeight};
  return vertical.height * s.width > side.width * s.height ? vertical : side;
}

// Any a other than 0 or 1 returns the whole space twice.
std::pair<PageRect, PageRect> TileRects(const PageRect& space, int a) {
  PageRect first = space, second = space;
  if (a == 1) {
    first.width = second.width = space.width / 2;
    second.x += first.width;
  } else if (a == 0) {
    first.height = second.height = space.height / 2;
    second.y += first.height;
  }
  return {first, second};
}

bool PaletteButtonEnabled(int tag, const Spectrum* spectrum) {
  if (!spectrum) return false;
  const int level = spectrum->level;
  if (tag == 602) return level > 0;
  if (tag == 609) return level == 0 && !(spectrum->flags & (kSpecReal | kSpecMagnitude));
  // Tags not named in these tests, such as 601 or 501, are enabled whenever there is a spectrum.
  if (tag == 611 || tag == 612 || (tag >= 851 && tag <= 861) || tag > 63231) return level == 0;
  return true;
}

PaletteCorner ReadPaletteCorner(const DefaultsStore& defaults) {
  PaletteCorner corner;
  const PValue* v = defaults.objectForKey("iDashboard_TopLeft");
  double top = 0, left = 0;
  // The size is checked before at() is used, and the locals are copied only when both numbers are
  // finite, so a half-valid array leaves the default corner whole.
  if (v && v->isArray() && v->size() == 2 && v->at(0).getReal(top) && v->at(1).getReal(left) && std::isfinite(top) &&
      std::isfinite(left))
    corner = {top, left};
  return corner;
}

void WritePaletteCorner(DefaultsStore& defaults, const PaletteCorner& corner) {
  PValue a = PValue::Array();
  a.append(PValue::Real(corner.top));
  a.append(PValue::Real(corner.left));
  defaults.setObject("iDashboard_TopLeft", std::move(a));
}
