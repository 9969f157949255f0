// The frame and the points of a simulated spectrum. Point k lies at F0 - k h Hz, index 0 the
// highest frequency; a line spectrum samples the middle of each point, a line shape its edge.
#include "simulation/simulatedspectrum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <numbers>

#include "platform/services.h"
#include "simulation/engine.h"
#include "simulation/liouville.h"

// Turns the lines of the spaces, or the parameters of an exchanging simulation, into a frequency
// axis and then into sampled intensities. MakeLines comes first: it updates the lines and, unless
// kTheoKeepAxis is set, derives start, range and point count from their extent. TheoricPlot then
// sizes its buffer by that frame and fills it through PlotLines, or through RateMatrix and
// BinschPlot with exchange. Both stages work on the frame chosen here, so attaching a spectrum
// switches the axis for all of them.
NMRFrame& SimulationFrame(Theoric& t) {
  if (t.spectrum) {
    const int x = t.spectrum->Xindex >= 1 && t.spectrum->Xindex <= 3 ? t.spectrum->Xindex : 1;
    return t.spectrum->frame[x];
  }
  return t.ownFrame;
}

double HzPerPoint(Theoric& t) {
  const NMRFrame& f = SimulationFrame(t);
  // The range is in ppm, so times MHz it is in Hz. An empty frame gives step 0, which PlotLines
  // takes as nothing to draw.
  return f.pts > 0 ? double(f.range) * f.MHz / f.pts : 0.0;
}

double FirstPointHz(Theoric& t) {
  const NMRFrame& f = SimulationFrame(t);
  const double top = (double(f.start) + f.range) * f.MHz;
  // With the top at 4000 Hz and a step of 0.5 Hz, point 0 lies at 4000 with exchange and at
  // 3999.75 without.
  return t.exchange ? top : top - HzPerPoint(t) / 2;
}

namespace {

float Value(const Theoric& t, int type) { return t.parameters[size_t(type)].value; }

// Starts inverted, so the first line found sets both ends, and lowest > highest means that none
// was found.
struct Extent {
  double lowest = DBL_MAX, highest = -DBL_MAX;  // Hz
  double largestWidth = 0;                      // Hz
};

// The outer lines of all spaces, and the largest width.
Extent LineExtent(const Theoric& t) {
  Extent e;
  e.largestWidth = Value(t, kQDefaultWidth);
  for (const std::vector<float>& w : t.widths)
    for (size_t n = 1; n < w.size(); ++n) e.largestWidth = std::max(e.largestWidth, double(w[n]));
  for (const HilbertSpace& s : t.spaces) {
    if (s.numberOfLines == 0) continue;
    // FLT_MAX marks a space without a lowest line and must not enter the minimum.
    if (s.lowestLine != FLT_MAX) e.lowest = std::min(e.lowest, double(s.lowestLine));
    e.highest = std::max(e.highest, double(s.highestLine));
  }
  if (e.lowest > e.highest) e.lowest = e.highest = 0;  // no line: an empty frame about 0 Hz
  return e;
}

// With exchange: the extreme shifts widened by a quarter of their difference, "defW" and the
// sum of all width parameters (added as ppm).
Extent ShiftExtent(const Theoric& t) {
  double lo = DBL_MAX, hi = -DBL_MAX, widths = 0;
  const size_t end = EndOfTable(t.parameters);
  // The first seven rows are the general parameters, which Value reads by type as row number.
  for (size_t i = 7; i < end; ++i) {
    const QParameter& p = t.parameters[i];
    if (p.type == kQShift) lo = std::min(lo, double(p.value)), hi = std::max(hi, double(p.value));
    if (p.type == kQWidth) widths += p.value;
  }
  if (lo > hi) lo = hi = 0;
  // Shifts of 1 and 3 ppm with "defW" 1 and no width records widen by 0.5 + 1 = 1.5, giving -0.5
  // to 4.5 ppm, or -200 to 1800 Hz at 400 MHz.
  const double widen = (hi - lo) / 4 + Value(t, kQDefaultWidth) + widths;
  const double MHz = Value(t, kQFrequency);
  Extent e;
  e.lowest = (lo - widen) * MHz;
  e.highest = (hi + widen) * MHz;
  // Makes the margin in SetFrame equal to "span" in Hz, since the widths are already in the
  // extent.
  e.largestWidth = 1;
  return e;
}

void SetFrame(Theoric& t, const Extent& e) {
  const double MHz = Value(t, kQFrequency);
  const double margin = Value(t, kQSpan) * e.largestWidth;
  const double total = e.highest - e.lowest + 2 * margin;
  // Ten points per default width: 1000 Hz at a width of 1 Hz gives about 10,000 points.
  double points = std::floor(total / (0.1 * Value(t, kQDefaultWidth)));
  // The range is not cut along with the points, so a wide frame gets a larger step.
  points = std::clamp(points, 1.0, double(kMostSimulatedPoints));
  NMRFrame& f = SimulationFrame(t);
  f.MHz = float(MHz);
  f.start = float((e.lowest - margin) / MHz);
  f.pts = int32_t(points);
  f.range = float(total / MHz);
  t.plotBuffer = {};
  try {
    t.plotBuffer.assign(size_t(points), 0.0f);
  } catch (const std::bad_alloc&) {
    RunSimpleAlert("Not Enough Memory", "the simulated spectrum has too many points");
    // Zero points keep the later plot empty rather than letting it ask for the same memory again.
    f.pts = 0;
  }
}

}  // namespace

int MakeLines(Theoric& t) {
  if (t.exchange) {
    if (!(t.flags & kTheoKeepAxis)) SetFrame(t, ShiftExtent(t));
    return 0;
  }
  const int lines = UpdateAllSpaces(t);
  // Has to follow UpdateAllSpaces, because the extent is read from the line limits of the spaces.
  if (!(t.flags & kTheoKeepAxis)) SetFrame(t, LineExtent(t));
  return lines;
}

namespace {

// Lines into points: pseudo-Voigt terms of area 1/2 (Lorentzian share L) over c +- r points.
void PlotLines(Theoric& t, float* points, int count) {
  const double L = Value(t, kQLorentz) / 100, G = 1 - L;
  const double span = Value(t, kQSpan), defW = Value(t, kQDefaultWidth);
  const double F0 = FirstPointHz(t), h = HzPerPoint(t);
  if (h <= 0) return;
  const bool global = t.flags & kTheoGlobalWidth;
  const double pi = std::numbers::pi, ln2 = std::numbers::ln2;
  for (const HilbertSpace& s : t.spaces) {
    for (int n = 0; n < s.numberOfLines; ++n) {
      const Line& line = s.lines[size_t(n)];
      // Such a line was left out of the extent, so it is not drawn either.
      if (line.position < s.lowestLine) continue;
      const double w = global || line.width <= 0 ? defW : line.width;
      // c is the point that contains the line and r the half window in points: span 50, width 1 Hz
      // and step 0.1 Hz give r = 250, or 501 points.
      const double c = std::floor((F0 - line.position) / h), r = std::floor(span * w / 2 / h);
      // For a line whose window misses the frame, from is not below to, and the loop adds nothing.
      const double from = std::max(0.0, c - r), to = std::min(double(count), c + r + 1);
      const double gauss = std::sqrt(ln2 / pi) / w;
      for (int k = int(from); k < int(to); ++k) {
        const double d = F0 - k * h - line.position;
        double v = 0;
        // The full width at half height is w: d = 0 gives 1 / (pi w) and d = w / 2 half of that.
        // The Gaussian below halves at the same distance.
        if (L > 0) v += L * pi * w / (4 * pi * pi * d * d + pi * w * pi * w);
        if (G > 0) v += G * gauss * std::exp(-4 * ln2 * d * d / (w * w));
        points[k] += float(line.intensity * v);
      }
    }
  }
}

}  // namespace

std::vector<float> RateMatrix(const Theoric& t) {
  const int s = t.numberOfSystems;
  std::vector<float> m(size_t(s) * s, 0.0f);
  const size_t end = EndOfTable(t.parameters);
  const size_t pairs = size_t(s) * (s - 1) / 2;
  // The rates are the last s(s - 1) / 2 rows, in the order of the loops: for three systems 1-2,
  // 1-3, 2-3. A table too short for them leaves the rates at 0.
  size_t row = end >= 7 + pairs ? end - pairs : end;
  for (int i = 0; i < s; ++i)
    for (int j = i + 1; j < s && row < end; ++j, ++row) {
      const QParameter& p = t.parameters[row];
      if (p.type != kQRate) continue;
      float rate = p.value;
      if (p.flags & kQEquivalentK) {
        const std::string label = EquivalentLabel(p);
        const int a = label.size() > 1 ? SystemOfCharacter(label[1]) : -1;
        const int b = label.size() > 2 ? SystemOfCharacter(label[2]) : -1;
        rate = 0;
        // Copies an element of the matrix under construction, so the rate named must belong to an
        // earlier row; one not yet filled reads as 0.
        if (a >= 0 && b >= 0 && a < s && b < s && a != b) rate = m[size_t(std::max(a, b)) * s + std::min(a, b)];
        if (label.size() > 3 && label[3] > ' ' && t.userConstants) {
          // The fourth character names a user constant: with k12 at 10 and a constant a of 0.5,
          // the label "k12a" gives 5. An unknown or non-finite constant leaves the rate unscaled.
          if (std::optional<double> c = t.userConstants->realFor(label.substr(3, 1)); c && std::isfinite(*c))
            rate = float(rate * *c);
        }
      }
      m[size_t(j) * s + i] = std::max(rate, 0.0f);
    }
  // Rates are stored only at j > i, so row 0 is free for the populations.
  for (int i = 0; i < s; ++i) m[size_t(i)] = t.populations[i];
  return m;
}

void TheoricPlot(Theoric& t, std::vector<float>& buffer) {
  const int count = std::max(SimulationFrame(t).pts, 0);
  try {
    buffer.assign(size_t(count), 0.0f);
  } catch (const std::bad_alloc&) {
    buffer.clear();
    return;
  }
  if (!t.exchange) {
    PlotLines(t, buffer.data(), count);
    return;
  }
  const std::vector<float> rates = RateMatrix(t);
  const double width = (t.flags & kTheoGlobalWidth) ? Value(t, kQDefaultWidth) : 0.0;
  // The step is negated because the points run from high to low frequency.
  const int status = BinschPlot(*t.exchange, buffer.data(), count, rates.data(), FirstPointHz(t), -HzPerPoint(t), width);
  if (status == 1) RunSimpleAlert("NOT CONVERGED", "degenerate system?");
  if (status == 2) RunSimpleAlert("NOT CONVERGED", "not enough memory?");
}
