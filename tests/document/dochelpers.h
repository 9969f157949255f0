// Helpers of the document tests: hooks installed for one scope, a window that records what it is
// asked, and the location of the largest point of a processed spectrum.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/preferences.h"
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

// Preferences for the scope: the factory values with the given flags set and cleared.
class ScopedPreferences {
 public:
  explicit ScopedPreferences(uint32_t set = 0, uint32_t clear = 0) : previous_(global) {
    global = &mine_;
    FactoryDefaults(false);
    mine_.flags = (mine_.flags | set) & ~clear;
  }
  ~ScopedPreferences() { global = previous_; }

 private:
  Preferences mine_;
  Preferences* previous_;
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

// The largest magnitude of the first block of a 1D or 2D spectrum: its X and Y indexes, and the
// real part there relative to the magnitude (1 for pure absorption; for a hypercomplex spectrum
// the magnitude takes the four quadrants).
struct LargestPoint {
  int64_t x = 0, y = 0;
  double magnitude = 0, realFraction = 0;
};
inline LargestPoint FindLargest(const Spectrum& s) {
  const int64_t nx = s.frame[s.Xindex].pts, ny = s.Yindex ? s.frame[s.Yindex].pts : 1;
  const int64_t n = std::min<int64_t>(nx * ny, static_cast<int64_t>(s.Rdata.size()));
  const bool quadrants = (s.flags & kSpecHypercomplex) && static_cast<int64_t>(s.Idata.size()) >= 2 * n &&
                         static_cast<int64_t>(s.Rdata.size()) >= 2 * n;
  LargestPoint best;
  for (int64_t k = 0; k < n; ++k) {
    const double r = s.Rdata[k], i = s.Idata.empty() ? 0 : s.Idata[k];
    double m = std::hypot(r, i);
    if (quadrants) m = std::hypot(m, std::hypot(s.Rdata[k + n], s.Idata[k + n]));
    if (m > best.magnitude) best = {k % nx, k / nx, m, m > 0 ? r / m : 0};
  }
  return best;
}
