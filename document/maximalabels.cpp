// DrawMaxima: crosses and labels of the peaks of a 2D plane, each label at the first free place
// on a spiral around its peak.
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/peaklabels.h"
#include "document/textdrawing.h"
#include "platform/numtext.h"

namespace {

// The ten directions of each ring, in the order they are tried.
constexpr int kDirections[10][2] = {{71, 97},   {-71, -97}, {-71, 97}, {71, -97}, {114, -37},
                                    {-114, 37}, {-114, -37}, {114, 37}, {0, 120},  {0, -120}};
// The radius factor of the outermost ring, per point of font size, and its constant part.
constexpr double kOuterRing = (1 + 0.2 * 19) * 0.01, kRingConstant = 0.05;
constexpr double kParked = -1000;

// The placed labels, bucketed in a grid of cells at least as large as a label, so that a
// candidate is compared only with the labels of the cells it covers.
class LabelIndex {
 public:
  LabelIndex(const DRect& area, double cellWidth, double cellHeight) : x0_(area.x), y0_(area.y) {
    constexpr double kMaxCells = 512;
    cw_ = std::max({cellWidth, area.width / kMaxCells, 1.0});
    ch_ = std::max({cellHeight, area.height / kMaxCells, 1.0});
    nx_ = static_cast<int>(std::min(kMaxCells, std::floor(area.width / cw_) + 1));
    ny_ = static_cast<int>(std::min(kMaxCells, std::floor(area.height / ch_) + 1));
    cells_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(ny_));
  }
  bool free(const DRect& r) {
    bool hit = false;
    visit(r, [&](std::vector<DRect>& cell) {
      for (const DRect& other : cell)
        if (RectsOverlap(r, other)) return hit = true;
      return false;
    });
    return !hit;
  }
  void insert(const DRect& r) {
    visit(r, [&](std::vector<DRect>& cell) {
      cell.push_back(r);
      return false;
    });
  }

 private:
  int column(double x) const { return static_cast<int>(std::clamp((x - x0_) / cw_, 0.0, nx_ - 1.0)); }
  int row(double y) const { return static_cast<int>(std::clamp((y - y0_) / ch_, 0.0, ny_ - 1.0)); }
  // Calls f on every cell the rectangle covers until f returns true.
  template <class F>
  void visit(const DRect& r, F&& f) {
    for (int j = row(r.y); j <= row(r.maxY()); ++j)
      for (int i = column(r.x); i <= column(r.maxX()); ++i)
        if (f(cells_[static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i)])) return;
  }
  double x0_, y0_, cw_ = 1, ch_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<DRect>> cells_;
};

// The area every candidate rectangle lies in.
DRect CandidateArea(const std::vector<PeakLabel>& labels, double widest, double r) {
  double x1 = labels[0].px, x2 = x1, y1 = labels[0].py, y2 = y1;
  for (const PeakLabel& l : labels) {
    x1 = std::min(x1, l.px), x2 = std::max(x2, l.px);
    y1 = std::min(y1, l.py), y2 = std::max(y2, l.py);
  }
  const double margin = (kOuterRing * r + kRingConstant) * 120 + widest + r;
  return {x1 - margin, y1 - margin, x2 - x1 + 2 * margin, y2 - y1 + 2 * margin};
}

double Intensity(const Spectrum& s, const NMRFrame& fx, const NMRFrame& fy, double x, double y) {
  const int64_t i = ValidIndex(fx, x), j = ValidIndex(fy, y);
  const int64_t at = static_cast<int64_t>(s.offset) + j * fx.pts + i;
  return at >= 0 && at < static_cast<int64_t>(s.Rdata.size()) ? s.Rdata[static_cast<size_t>(at)] : 0;
}

// 1-3. A label for every peak inside the visible fragments of both axes, sorted, with its text.
std::vector<PeakLabel> MaximaLabels(const Spectrum& s, const Layout& L, std::span<const float> peaks, bool inHz) {
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  std::vector<PeakLabel> labels;
  const int digits = std::clamp<int>(global ? global->peakDigits : 3, 0, 9);
  for (size_t k = 0; k + 1 < peaks.size(); k += 2) {
    const double x = peaks[k], y = peaks[k + 1];
    if (!BelongsToXFragments(L, x) || !BelongsToYFragments(L, y)) continue;
    PeakLabel l;
    l.x = inHz ? x * fx.MHz : x;
    l.y = inHz ? y * fy.MHz : y;
    l.px = PpmToDocX(L, x), l.py = PpmToDocY(L, y);
    if (!std::isfinite(l.px) || !std::isfinite(l.py)) continue;
    // The text needs the ppm for the intensity; it is made here and moves with the label.
    l.text = (L.mode & kModeShowWidths) ? FormatC("%#1.3e", Intensity(s, fx, fy, x, y))
                                         : FormatC("%#1.*f, %#1.*f", digits, l.x, digits, l.y);
    labels.push_back(std::move(l));
  }
  std::stable_sort(labels.begin(), labels.end(),
                   [](const PeakLabel& a, const PeakLabel& b) { return LowestPPM(a, b) < 0; });
  return labels;
}

}  // namespace

int LowestPPM(const PeakLabel& a, const PeakLabel& b) {
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  return 0;
}

bool RectsOverlap(const DRect& a, const DRect& b) {
  return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

DRect LabelCandidate(const PeakLabel& label, int c, double w, double r, DPoint& end) {
  const int ring = c / 10, dx = kDirections[c % 10][0], dy = kDirections[c % 10][1];
  const double f = (1 + 0.2 * ring) * 0.01 * r + kRingConstant;
  end = {label.px + f * dx, label.py + f * dy};
  const double left = end.x - (dx > 0 ? 0.1 : dx == 0 ? 0.5 : 0.9) * w;
  const double bottom = dy > 0 ? end.y : end.y - r;
  return {left, bottom, w + r, r};
}

void PlaceLabels(std::vector<PeakLabel>& labels, const std::vector<double>& widths, double r) {
  if (labels.empty()) return;
  const double widest = *std::max_element(widths.begin(), widths.end());
  LabelIndex placed(CandidateArea(labels, widest, r), widest + r, r);
  for (size_t i = 0; i < labels.size(); ++i) {
    PeakLabel& l = labels[i];
    l.rect = {kParked, kParked, 0, 0};
    l.end = {l.px, l.py};
    l.placed = false;
    for (int c = 0; c < kLabelCandidates; ++c) {
      DPoint end;
      const DRect rect = LabelCandidate(l, c, widths[i], r, end);
      if (!placed.free(rect)) continue;
      l.rect = rect, l.end = end, l.placed = true;
      placed.insert(rect);
      break;
    }
  }
}

std::vector<PeakLabel> DrawMaxima(const Spectrum& s, DrawContext& ctx, const Layout& L, std::span<const float> peaks,
                                  double fontSize, bool inHz) {
  if (s.Xindex < 1 || s.Xindex > 3 || s.Yindex < 1 || s.Yindex > 3 || !L.is2D()) return {};
  std::vector<PeakLabel> labels = MaximaLabels(s, L, peaks, inHz);
  const double r = std::isfinite(fontSize) ? std::clamp(fontSize, 0.0, 1000.0) : 0;
  ctx.saveGState();
  ctx.setFontSize(r);
  ctx.setFillColor(Pure(4));
  ctx.setStrokeColor(Pure(4));
  ctx.setTextMatrix({});
  std::vector<double> widths;
  widths.reserve(labels.size());
  for (const PeakLabel& l : labels) widths.push_back(StringSpace(ctx, l.text));
  PlaceLabels(labels, widths, r);
  // 4. A cross on every peak; the leader and the text where a place was found.
  DrawPath path;
  for (const PeakLabel& l : labels) {
    path.moveTo(l.px - 3, l.py);
    path.lineTo(l.px + 3, l.py);
    path.moveTo(l.px, l.py - 3);
    path.lineTo(l.px, l.py + 3);
    if (!l.placed) continue;
    path.moveTo(l.px, l.py);
    path.lineTo(l.end.x, l.end.y);
    ctx.showTextAtPoint(l.rect.x, l.rect.y + 0.15 * r, l.text);
  }
  ctx.strokePath(path);
  ctx.restoreGState();
  return labels;
}
