// The peak table copied as text (the multiplet manager pastes the 1D form: it knows it by its first
// word "line" and reads each row's ppm from the sixth character after the line break), and the
// saved form of the peak list.
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <string>

#include "core/dataview.h"
#include "core/peaks.h"
#include "core/preferences.h"
#include "platform/numtext.h"
#include "platform/pasteboard.h"
#include "platform/services.h"

namespace {

// Rows run from the end of the list to its start, so a list in ascending ppm prints with the
// highest ppm as row 1. An empty list gives the header alone.
std::string Table1D(Spectrum& s, const PickedPeaks& list, bool withWidth) {
  const NMRFrame& f = s.frame[s.Xindex];
  const BufferView b = DisplayBuffer(s);
  std::string t = withWidth ? "line \t        ppm \t         Hz \t  intensity\t      width\n\n"
                            : "line \t        ppm \t         Hz \t  intensity\n\n";
  int row = 1;
  for (size_t i = list.values.size(); i-- > 0; ++row) {
    double ppm = list.values[i], height = 0, width = 0;
    if (!b.empty()) {
      // The stored ppm is only a starting point: PeakFind climbs from there in the current display
      // buffer, so position, height and width all follow the data as now shown. With an empty
      // buffer the stored ppm is printed with zeros.
      const double top = PeakFind(b.v, b.n, ValidIndex(f, ppm), &width, &height);
      ppm = index2ppm(f, top);
    }
    // Up to row 9999 the number and its tab fill five characters (" 001" and the tab), which puts
    // the ppm field at the sixth, where the multiplet manager reads.
    t += FormatC("%4.3d\t%12.4f\t%12.2f\t%12.0f", row, ppm, ppm * f.MHz, height);
    // The width gets its own column, like the header says.
    if (withWidth) t += FormatC("\t%12.1f", f.pts > 0 ? width * f.range * f.MHz / f.pts : 0.0);
    t += '\n';
  }
  return t;
}

std::string TableND(const Spectrum& s, const PickedPeaks& list) {
  const size_t n = list.perPeak;
  const bool threeD = n == 3;
  std::vector<size_t> order(list.count());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorts indices because the list is const. Z is not compared, so 3D peaks with equal X and Y
  // keep their list order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return Compare2DPeaks(list.peak(a), list.peak(b)) < 0; });
  std::string t = threeD ? FormatC("line \t   ppm (f-%d) \t   ppm (f-%d) \t   ppm (f-%d) \t   intensity\n\n", s.Xindex,
                                   s.Yindex, s.Zindex)
                         : FormatC("line \t   ppm (f-%d) \t   ppm (f-%d) \t   intensity\n\n", s.Xindex, s.Yindex);
  const MatrixView m = SpectrumMatrix(s);
  int row = 1;
  for (size_t i : order) {
    const float* p = list.peak(i);
    double intensity = 0;
    if (!m.empty()) {
      int64_t x = ValidIndex(s.frame[s.Xindex], p[0]), y = ValidIndex(s.frame[s.Yindex], p[1]);
      // A 3D peak is read in its own plane, a 2D peak in the plane m.shown.
      int64_t z = threeD && s.Zindex ? ValidIndex(s.frame[s.Zindex], p[2]) : m.shown;
      // The minima keep each index inside the matrix should a frame have more points than it.
      intensity = m.at(std::min(x, m.nx - 1), std::min(y, m.ny - 1), std::min(z, m.nz - 1));
    }
    // Columns in the order of the header: X, Y (and Z).
    t += threeD ? FormatC("%4.3d\t%12.4f\t%12.4f\t%12.4f\t%12.0f\n", row, p[0], p[1], p[2], intensity)
                : FormatC("%4.3d\t%12.4f\t%12.4f\t%12.0f\n", row, p[0], p[1], intensity);
    ++row;
  }
  return t;
}

}  // namespace

int CopyPeakList(Spectrum& s, const PickedPeaks& list, bool withWidth) {
  std::string text;
  try {
    if (list.perPeak == 2 || list.perPeak == 3)
      text = TableND(s, list);
    else
      text = Table1D(s, list, withWidth);
    // One character replaces another, so the fixed column positions survive.
    if (global && global->has(kPrefCommaSeparatedValues)) std::replace(text.begin(), text.end(), '\t', ',');
  } catch (const std::bad_alloc&) {
    return -108;
  }
  int status = CopyThisText(text);
  if (status == 0) PlaySound("Hero");
  return status;
}

void StorePeaks(const PickedPeaks& list, PValue& dictionary) {
  const size_t count = list.count();
  if (count == 0) return;
  PValue a = PValue::Array();
  a.append(PValue::Integer(list.perPeak));
  // Two 2D peaks are stored as 2, x1, y1, x2, y2.
  for (size_t i = 0; i < count * list.perPeak; ++i) a.append(PValue::Real(list.values[i]));
  dictionary.set("peaks", std::move(a));
}

bool RestorePeaks(const PValue& dictionary, PickedPeaks& list) {
  const PValue* a = dictionary.find("peaks");
  int64_t n = 0;
  if (!a || !a->isArray() || a->size() < 1 || !a->at(0).getInteger(n) || n < 1 || n > 3) return false;
  PickedPeaks read;
  read.perPeak = static_cast<uint8_t>(n);
  // Integer division drops a cut-off last peak: 8 elements with n = 3 give (8 - 1) / 3 = 2 peaks.
  const size_t whole = (a->size() - 1) / static_cast<size_t>(n);
  for (size_t i = 0; i < whole && read.count() < kMaxPeakCount; ++i) {
    float peak[3];
    bool good = true;
    for (int64_t k = 0; k < n && good; ++k) {
      double v = 0;
      good = a->at(1 + i * static_cast<size_t>(n) + static_cast<size_t>(k)).getReal(v) && std::isfinite(v) &&
             std::fabs(v) < 1e30;
      peak[k] = static_cast<float>(v);
    }
    if (good) read.values.insert(read.values.end(), peak, peak + n);
  }
  // The caller's list changes only here; if every peak was skipped it becomes empty and the result
  // is still true.
  list = std::move(read);
  return true;
}
