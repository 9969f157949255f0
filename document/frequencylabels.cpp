// DrawFrequencies: the row of vertical peak labels above a 1D trace, with their leaders.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/peaks.h"
#include "core/preferences.h"
#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/peaklabels.h"
#include "document/textdrawing.h"
#include "platform/numtext.h"

namespace {

// int(v) for page positions and widths: truncated toward zero, within the range of an int (not a
// number gives 0).
double Truncated(double v) {
  if (std::isnan(v)) return 0;
  return std::trunc(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

void Merge(LabelGroup& into, const LabelGroup& next, double a, double R, bool first) {
  const double n1 = static_cast<double>(into.count), n2 = static_cast<double>(next.count), n = n1 + n2;
  into.x = (n1 * into.x + n2 * next.x) / n;
  into.count += next.count;
  into.right = Truncated(into.x + 0.5 + a * (n / 2 - 0.15));
  if (first) into.right = std::min(into.right, R);
  into.left = into.right - a * n;
}

// The visible peaks (ppm) from fragment 0 on, each with its page x.
void VisiblePeaks(const Layout& L, std::span<const float> peaks, std::vector<double>& ppm, std::vector<double>& xs) {
  for (int f = 0; f < FragmentCount(L.X); ++f) {
    const double low = L.X.low(f), high = L.X.high(f);
    for (float p : peaks) {
      if (!(low <= p && p <= high)) continue;
      const double x = PpmToDocX(L, p);
      if (!std::isfinite(x)) continue;
      ppm.push_back(p);
      xs.push_back(x);
    }
  }
}

struct Leader {
  double k = 4, s = 16;  // tick and slant heights, points
  bool tick = true;      // a separate tick just above the peak
};

// 6. The tick is "iScaleOffset" when above 3, else 4, at most a sixteenth of the box height; the
// slant at most four ticks.
Leader LeaderGeometry(const Layout& L) {
  const double t = Truncated(L.box.height / 16);
  const int offset = global ? global->scaleOffset : 8;
  Leader g;
  g.k = std::min<double>(offset > 3 ? offset : 4, t);
  g.s = std::min(t, 4 * g.k);
  g.tick = offset != 0;
  return g;
}

// 7. The leader of one label at slot x: down from the label's foot, slanting to the peak, with a
// tick above the peak; straight to the peak when there is no room for the bend.
void AddLeader(DrawPath& path, double slotX, double L, double a, double peakX, double yPeak, double intensity,
               const Leader& g) {
  const double d = intensity > 0 ? g.k : -g.k;
  const double foot = slotX - 0.35 * a;
  if (L - g.k - g.s > yPeak + 2 * d) {
    path.moveTo(foot, L);
    path.lineTo(foot, L - g.k);
    path.lineTo(peakX, L - g.k - g.s);
    if (g.tick) {
      path.moveTo(peakX, yPeak + 2 * d);
      path.lineTo(peakX, yPeak + d);
    }
  } else if (yPeak < L - g.k) {
    path.moveTo(foot, L);
    path.lineTo(peakX, L - g.k);
  }
}

// The width at half height of the peak at point index, in whole Hz.
int WidthInHz(const Spectrum& s, const NMRFrame& f, int32_t index) {
  if (f.pts <= 0) return 0;
  double width = 0;
  PeakFind(s.buffer.data(), static_cast<int32_t>(s.buffer.size()), index, &width, nullptr);
  return static_cast<int>(Truncated(width * f.range * f.MHz / f.pts + 0.5));
}

}  // namespace

std::vector<LabelGroup> LabelGroups(const std::vector<double>& xs, double a, double R) {
  std::vector<LabelGroup> groups;
  groups.reserve(xs.size());
  // 2. One slot per peak.
  for (size_t i = 0; i < xs.size(); ++i) {
    const double h = Truncated(xs[i] + 0.5 + 0.35 * a);
    groups.push_back({i, 1, xs[i], h, h - a});
  }
  // 3. Groups overlapping the next one leftward merge, until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<LabelGroup> merged;
    merged.reserve(groups.size());
    for (const LabelGroup& g : groups) {
      if (!merged.empty() && g.right > merged.back().left) {
        Merge(merged.back(), g, a, R, merged.size() == 1);
        changed = true;
      } else {
        merged.push_back(g);
      }
    }
    groups.swap(merged);
  }
  // 4. Groups past the left edge of the page move right, from the leftmost one.
  double limit = 0;
  for (size_t i = groups.size(); i-- > 0;) {
    LabelGroup& g = groups[i];
    if (!(g.left < limit)) break;
    g.right += limit - g.left;
    g.left = limit;
    limit = g.right;
  }
  return groups;
}

void DrawFrequencies(const Spectrum& s, DrawContext& ctx, const Layout& L, std::span<const float> peaks,
                     double fontSize, bool inHz) {
  if (s.Xindex < 1 || s.Xindex > 3) return;
  const NMRFrame& f = s.frame[s.Xindex];
  // 1. The visible peaks, and the label pitch: the font size, smaller when the labels do not fit
  // the page, but never under 9 points.
  std::vector<double> ppm, xs;
  VisiblePeaks(L, peaks, ppm, xs);
  if (xs.empty()) return;
  double a = std::isfinite(fontSize) ? std::clamp(fontSize, 0.0, 1000.0) : 0;
  const double R = L.box.x + L.box.width, n = static_cast<double>(xs.size());
  if (a * n > R) a = std::max(9.0, Truncated(R / n));
  const std::vector<LabelGroup> groups = LabelGroups(xs, a, R);
  // 5. The format, and the baseline that lets the longest label end at the box top.
  const int digits = std::clamp<int>(global ? global->peakDigits : 3, 0, 9);
  const bool widths = L.mode & kModeShowWidths;
  const double MHz = inHz ? f.MHz : 1;
  auto label = [&](double value, int hz) {
    return widths ? FormatC("%#1.*f (%d Hz)", digits, value, hz) : FormatC("%#1.*f", digits, value);
  };
  ctx.saveGState();
  ctx.setFontSize(a);
  ctx.setFillColor(Pure(4));
  ctx.setStrokeColor(Pure(4));
  ctx.setTextMatrix({});
  const double baseline = L.box.y + L.box.height - StringSpace(ctx, label(-(f.range * MHz), 88));
  const Leader leader = LeaderGeometry(L);
  // 7. Labels read upward, each group from its right edge leftward.
  DrawPath path;
  for (const LabelGroup& g : groups)
    for (size_t i = 0; i < g.count; ++i) {
      const size_t j = g.first + i;
      const double slotX = g.right - a * static_cast<double>(i);
      const int32_t index = ValidIndex(f, ppm[j]);
      const bool inBuffer = index >= 0 && static_cast<size_t>(index) < s.buffer.size();
      const double intensity = inBuffer ? s.buffer[static_cast<size_t>(index)] : 0;
      AffineTransform m = AffineTransform::Rotation(std::numbers::pi / 2);
      m.tx = slotX, m.ty = baseline;
      ctx.setTextMatrix(m);
      ctx.showText(label(ppm[j] * MHz, widths && inBuffer ? WidthInHz(s, f, index) : 0));
      AddLeader(path, slotX, baseline, a, xs[j], PpmToDocY(L, intensity), intensity, leader);
    }
  ctx.strokePath(path);
  // 8. The text matrix back upright.
  ctx.setTextMatrix({});
  ctx.restoreGState();
}
