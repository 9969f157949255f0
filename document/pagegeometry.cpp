// Geometry of a page as a whole: laying out the main plot, resizing, splitting into several
// plots, and the order of the insets.
#include <algorithm>
#include <cmath>
#include <new>

#include "document/brokenaxis.h"
#include "document/page.h"
#include "document/pagesettings.h"

int ResizeLayout(Layout& L, int W, int H, int fs) {
  const PageSettings s = CurrentPageSettings();
  const bool twoD = L.is2D();
  PageRect& box = L.box;

  // 1. Full reset of the geometry for the font size |fs|.
  if (fs < 0) {
    fs = -fs;
    L.mainscale = static_cast<float>(fs + 9);
    if (!twoD) {
      L.Z = static_cast<float>(s.curvesOffset);
      if (!(L.mode & kModeIntegralValues)) {
        box.y = std::max(s.scaleOffset, 4) + L.mainscale;
        box.height = H - box.y - 2;
      }
    } else {
      box.x = 7 + 3 * fs;
      L.auxscale = static_cast<float>(W - box.x);
      box.y = L.mainscale;
      box.width = L.auxscale - box.x;
      box.height = H - L.mainscale - box.x;
    }
  }
  // 2. A box to be computed starts at the margin.
  if (box.x < 0) box.x = twoD ? s.topMargin : s.leftRightMargin;

  // 3. The horizontal scale band takes at most half the sheet: the font is divided down.
  double y0 = box.y;
  for (int i = 1; i < fs && L.mainscale > H / 2; ++i) {
    fs /= i;
    L.mainscale = static_cast<float>(fs + 9);
    if (twoD && L.mainscale < y0) box.y = y0 = L.mainscale;
  }

  if (twoD) {
    // 4. The vertical scale band likewise takes at most half the width.
    int i = 1;
    for (; i < fs && L.auxscale < W / 2; ++i) {
      fs /= i;
      L.auxscale = static_cast<float>(W - 7 - 3 * fs);
    }
    if (i == 1) {
      L.auxscale = static_cast<float>(box.x + box.width);
      int t = static_cast<int>(W - 7 - 3 * fs);
      if (L.auxscale > t) {
        double d = t - box.width;
        if (d < 3) {
          box.width = t - 3;
          d = 3;
        }
        L.auxscale = static_cast<float>(t);
        box.x = d;
      }
    } else {
      box.width = L.auxscale - box.x;
    }
    if (box.y < 0) box.height = H - L.mainscale - s.topMargin;
    if (y0 <= 0 || y0 + box.height >= H) {
      box.y = L.mainscale;
      box.height = std::min(box.height, static_cast<double>(static_cast<int>(H - L.mainscale)));
    }
    return fs;
  }

  // 5. 1D: the row of integral values lies above the scale; the box above both.
  const int u = (L.mode & kModeMiniature) ? 0 : 4;
  L.auxscale = L.mainscale + 2 * (fs + 3 * u);
  if (box.y < 0 || ((L.mode & kModeIntegralValues) && !(L.mode & kModeScaleOnTop)))
    box.y = L.auxscale + s.scaleOffset;
  if (box.y <= L.mainscale) box.y = L.mainscale + s.leftRightMargin;
  if (box.width < 1 || box.x + box.width > W) {
    box.x = s.leftRightMargin;
    box.width = W - 2 * s.leftRightMargin;
  }
  double d = H - box.y;
  if (box.y == y0)
    box.height = std::min(box.height, d);
  else
    box.height = d - 2;
  if (box.height <= L.Z + box.y) L.Z = static_cast<float>(s.curvesOffset);
  return fs;
}

void ResizeInset(Layout& L, double sx, double sy) {
  L.box.x *= sx;
  L.box.width *= sx;
  L.box.y *= sy;
  L.box.height *= sy;
  L.mainscale = static_cast<float>(L.mainscale * sy);
  if (L.is2D()) {
    L.auxscale = static_cast<float>(L.auxscale * sx);
  } else {
    L.auxscale = static_cast<float>(L.auxscale * sy);
    // The trace keeps its look; an inset squashed to nothing keeps its scale.
    if (sy > 0 && std::isfinite(sy)) L.threshold = static_cast<float>(L.threshold / sy);
    L.Z = static_cast<float>(L.Z * sy);
  }
}

void UpdatePageSize(Page& page, int W, int H) {
  W = std::clamp(W, 0, 65535);
  H = std::clamp(H, 0, 65535);
  if (W == page.width && H == page.height) return;
  const int oldW = page.width, oldH = page.height;
  page.width = static_cast<uint16_t>(W);
  page.height = static_cast<uint16_t>(H);
  if (page.layouts.empty()) return;

  Layout& M = page.layouts[0];
  M.box.height = std::max(16.0, H + M.box.height - oldH);
  M.box.width = std::max(16.0, W + M.box.width - oldW);
  if (!M.is2D() && oldH > 0) M.box.y *= static_cast<double>(H) / oldH;
  page.fontSize = static_cast<uint8_t>(std::clamp(ResizeLayout(M, W, H, page.fontSize), 0, 255));

  // A sheet that had no size gives no proportion: its insets keep theirs.
  const double sx = oldW > 0 ? static_cast<double>(W) / oldW : 1.0;
  const double sy = oldH > 0 ? static_cast<double>(H) / oldH : 1.0;
  for (size_t i = 1; i < page.layouts.size(); ++i) ResizeInset(page.layouts[i], sx, sy);
}

bool SplitPlot(Page& page, int how) {
  if (how < 1 || how > 3 || page.layouts.empty()) return false;
  const int added = how == 3 ? 2 : 1;
  if (page.insetCount + added > kMaxInsetCount) return false;
  // Everything that allocates comes first, so that a shortage leaves the page as it was.
  std::vector<Layout> fresh;
  try {
    page.layouts.reserve(page.layouts.size() + added);
    Layout proto = page.layouts[0];
    // Every new plot shows the first fragment of the main plot on each axis.
    KeepFirstFragment(proto.X);
    KeepFirstFragment(proto.Y);
    proto.mode |= kModeHideScaleUnit;
    fresh.assign(static_cast<size_t>(added), proto);
  } catch (const std::bad_alloc&) {
    return false;
  }

  Layout& M = page.layouts[0];  // after the reserve, which may move the layouts
  const bool twoD = M.is2D();
  const double fs = page.fontSize;
  if (how == 1) {
    double b = fs;
    if (M.mode & (kModeXAxis | kModeScaleOnTop)) b *= 2;
    const double e = twoD ? 0 : fs;
    const double oldTop = M.box.y + M.box.height;
    M.box.y = M.mainscale + e;
    const double c = (oldTop - M.mainscale + b) / 2;
    M.box.height = c - b - e;
    fresh[0].box = M.box;
    fresh[0].box.y += c;
    fresh[0].mainscale = static_cast<float>(M.mainscale + c);
  } else {
    double b = fs;
    if (M.mode & (kModeYAxis | kModeScaleOnLeft)) b *= twoD ? 3 : 5;
    double c;
    if (twoD) {
      c = (M.auxscale - M.box.x + b) / how;
      M.auxscale = static_cast<float>(M.box.x + c - b);
    } else {
      c = (b + M.box.width) / how;
    }
    M.box.width = c - b;
    for (int k = 0; k < added; ++k) {
      Layout& L = fresh[static_cast<size_t>(k)];
      L.box = M.box;
      L.box.x += c * (k + 1);
      L.auxscale = twoD ? static_cast<float>(L.box.x + L.box.width) : M.auxscale;
    }
  }
  for (Layout& L : fresh) page.layouts.push_back(std::move(L));  // capacity reserved above
  page.insetCount = static_cast<uint8_t>(page.insetCount + added);
  return true;
}

void RotateInsets(Page& page, char key) {
  if (page.insetCount == 0 || page.layouts.size() < 2) {
    page.insetMode = 0;
    return;
  }
  if (key == '7') {
    std::rotate(page.layouts.begin(), page.layouts.begin() + 1, page.layouts.end());
    page.insetMode = 1;
  } else if (key == '9') {
    std::rotate(page.layouts.begin(), page.layouts.end() - 1, page.layouts.end());
    page.insetMode = 1;
  } else {
    page.insetMode = page.insetMode ? 0 : 1;
  }
}

void RemoveInsets(Page& page) {
  if (page.layouts.size() < 2) {
    page.insetCount = 0;
    page.insetMode = 0;
    return;
  }
  if (page.insetMode) {
    page.layouts.erase(page.layouts.begin());
  } else {
    page.layouts.resize(1);
  }
  page.insetCount = static_cast<uint8_t>(page.layouts.size() - 1);
  if (page.insetCount == 0) page.insetMode = 0;
  page.layouts.shrink_to_fit();
}

double Skewness(const Layout& L, double y) {
  if (!L.is2D()) return 0;
  const uint32_t m = L.plotMode();
  if (m != kStackedPlot && m != kWhiteWashed) return 0;
  if (L.box.height == 0) return 0;
  return (y - L.box.y) * (L.auxscale - L.box.x - L.box.width) / L.box.height;
}
