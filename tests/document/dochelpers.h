// Helpers of the document tests: hooks installed for one scope, a window that records what it is
// asked, and the location of the largest point of a processed spectrum.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "tests/document/drawfixtures.h"
#include "document/documenthooks.h"
#include "document/documentwindow.h"
#include "document/nmrdocument.h"

class ScopedDocumentHooks {
 public:
  explicit ScopedDocumentHooks(DocumentHooks hooks = {}) : previous_(InstallDocumentHooks(std::move(hooks))) {}
  ~ScopedDocumentHooks() { InstallDocumentHooks(std::move(previous_)); }
  DocumentHooks& operator*() { return Hooks(); }
  DocumentHooks* operator->() { return &Hooks(); }

 private:
  DocumentHooks previous_;
};

// The factory preferences for the scope, with the given flags set and cleared.
struct FactoryPreferences : ScopedPreferences {
  explicit FactoryPreferences(uint32_t set = 0, uint32_t clear = 0) {
    FactoryDefaults(false);
    prefs.flags = (prefs.flags | set) & ~clear;
  }
};

class RecordingWindow : public DocumentWindow {
 public:
  void redraw(int mask) override { redraws.push_back(mask); }
  void close() override { ++closed; }
  void setTitle(const std::string& t) override { title_ = t; }
  std::string title() const override { return title_; }
  PageRect contentRect() const override { return content; }
  void setContentRect(const PageRect& r) override { content = r; }
  void showNow() override { ++shown; }
  void setRepresentedPath(const std::string& p) override { represented = p; }

  std::vector<int> redraws;
  int closed = 0, shown = 0;
  PageRect content{0, 0, 600, 400};
  std::string represented;

 private:
  std::string title_;
};

// The largest magnitude of the first block of a 1D or 2D spectrum: its X and Y indexes, and how
// much of the signal there is absorption: the real part of the sum of the points around it (five
// on each side along each axis) relative to the modulus of that sum, taking the four quadrants
// of a hypercomplex spectrum. 1 for pure absorption, cos(error) for a phase error; the sum makes
// it independent of where the line falls between two points.
struct LargestPoint {
  int64_t x = 0, y = 0;
  double magnitude = 0, realFraction = 0;
};
inline LargestPoint FindLargest(const Spectrum& s) {
  const int64_t nx = s.frame[s.Xindex].pts, ny = s.Yindex ? s.frame[s.Yindex].pts : 1;
  const int64_t n = std::min<int64_t>(nx * ny, static_cast<int64_t>(s.Rdata.size()));
  const bool complex = static_cast<int64_t>(s.Idata.size()) >= n;
  const bool quadrants = (s.flags & kSpecHypercomplex) && static_cast<int64_t>(s.Idata.size()) >= 2 * n &&
                         static_cast<int64_t>(s.Rdata.size()) >= 2 * n;
  auto at = [&](const std::vector<float>& v, int64_t k) { return static_cast<double>(v[static_cast<size_t>(k)]); };
  LargestPoint best;
  for (int64_t k = 0; k < n; ++k) {
    double m = std::hypot(at(s.Rdata, k), complex ? at(s.Idata, k) : 0);
    if (quadrants) m = std::hypot(m, std::hypot(at(s.Rdata, k + n), at(s.Idata, k + n)));
    if (m > best.magnitude) best = {k % nx, k / nx, m, 0};
  }
  double sum[4] = {0, 0, 0, 0};
  for (int64_t y = std::max<int64_t>(0, best.y - 5); y <= std::min(ny - 1, best.y + 5); ++y)
    for (int64_t x = std::max<int64_t>(0, best.x - 5); x <= std::min(nx - 1, best.x + 5); ++x) {
      const int64_t k = y * nx + x;
      sum[0] += at(s.Rdata, k);
      if (complex) sum[1] += at(s.Idata, k);
      if (quadrants) {
        sum[2] += at(s.Rdata, k + n);
        sum[3] += at(s.Idata, k + n);
      }
    }
  const double modulus = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]);
  best.realFraction = modulus > 0 ? sum[0] / modulus : 0;
  return best;
}
