// Peak picking and the peak table. In 1D a peak is a local extremum of the display buffer above a
// threshold, placed to a fraction of a point by a parabola through its top three points; in 2D and
// 3D a peak is a point that is a local maximum along every dimension within minimum separations
// given in Hz. The document keeps the result as a PickedPeaks list. Selections and boxes come as
// IntegralRegion records: the document's selection holds the same six ppm values in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/integralregion.h"
#include "core/spectrum.h"
#include "platform/plist.h"

// The document's peaks: perPeak ppm values per peak (X, Y, Z in that order), in one flat array.
struct PickedPeaks {
  std::vector<float> values;
  uint8_t perPeak = 1;  // 1, 2 or 3

  // At most kMaxPeakCount: the saved count is an unsigned 16-bit number.
  size_t count() const { return perPeak ? values.size() / perPeak : 0; }
  const float* peak(size_t i) const { return values.data() + i * perPeak; }
};

// No list grows past it.
inline constexpr size_t kMaxPeakCount = 65535;
// Limits of one picking run; a run that finds more adds none.
inline constexpr int kMax1DPeaks = 200;
inline constexpr int kMax2DPeaks = 200;
inline constexpr int kMax3DPeaks = 300;

// Options of 2D and 3D picking (the 2D peak-picking dialog edits them).
struct PeakPicking2DOptions {
  float threshold = 0;    // lowest magnitude picked (the inset's lowest contour level)
  float upper = 0;        // magnitudes at or above are not picked; after loading threshold x "max / min"
  float deltaX = 10;      // minimum separation along X, Hz
  float deltaY = 10;      // minimum separation along Y, Hz
  int32_t separation = 1; // working value of ScanVector, points
  bool negative = false;  // negative peaks are picked too
  uint8_t valuesPerPeak = 2;  // 2, or 3 for a 3D spectrum
  uint8_t loaded = 0;         // the user-defaults entry has been read
  uint8_t action = 0;         // 7: only the single largest point of the box
};

inline constexpr uint8_t kPickLargestPoint = 7;
inline constexpr const char* kPeakPicking2DOptionsKey = "Peak-Picking 2D Options";

// From index start, climbs to the nearest extremum of the sign of values[start] (>= 0: maximum,
// < 0: minimum) and returns its real index: the top point's index + the parabola offset + 0.5, so
// that index2ppm gives the ppm of the top. A top at the first or last point is returned as it is.
// Writes the interpolated height and the full width at half height (points) when asked.
double PeakFind(const float* values, int32_t n, int32_t start, double* width, double* height);

// 1D: the ppm of the peaks of the display buffer inside the selection (X high .. X low), in
// ascending ppm; with single only the largest one. Peaks must exceed threshold in magnitude and lie
// strictly between lower and upper. Widens the selection to contain every peak found. More than
// 200 peaks: the alert "Too Many Peaks !" and none.
std::vector<float> PeakList(Spectrum& s, IntegralRegion& selection, bool single, double threshold, double upper,
                            double lower);

// Replaces the old 1D peaks lying inside the selection's X interval by the new ones, in ascending
// ppm. A result that would pass kMaxPeakCount alerts and keeps the old list.
std::vector<float> MergedList(std::vector<float> old, std::vector<float> fresh, const IntegralRegion& selection);

// Marks in mask (at maskStride x index, OR-ing bit) the extrema of one vector of size values read
// with stride, using options.threshold, options.upper, options.separation and options.negative.
void ScanVector(const float* values, uint8_t* mask, int64_t size, int64_t stride, int64_t maskStride,
                const PeakPicking2DOptions& options, uint8_t bit = 1);

// 2D and 3D: appends to list the peaks found in the box (X high/low, Y high/low and, in 3D, the
// planes between Z high and Z low). Returns the number added; 0 when none was found, when more
// than 200 (2D) or 300 (3D) were found (after the alert "Too Many Peaks !") or when the list holds
// another number of values per peak; -108 when memory is short.
int AugmentedList(PickedPeaks& list, const Spectrum& s, const IntegralRegion& box, PeakPicking2DOptions& options);

// Orders two peaks by their first value, then by their second (ascending): -1, 0 or 1.
int Compare2DPeaks(const float* a, const float* b);

// Of a 3D list, the (X, Y) pairs of the peaks whose Z ppm lies within half a point of zppm.
PickedPeaks SliceTheList(const Spectrum& s, const PickedPeaks& list, double zppm);
// The list without the peaks inside the box (X between xLow and xHigh, Y between yLow and yHigh,
// in 3D also Z between zLow and zHigh).
PickedPeaks Cleaned_nD_List(PickedPeaks list, const IntegralRegion& box);

// The user-defaults entry "Peak-Picking 2D Options". Loading needs options.threshold and sets
// upper = "max / min" x threshold; saving clamps the ratio to 2 .. 2000 and the threshold to
// 1 .. 1e12 first.
void RestorePPOptions(PeakPicking2DOptions& options);
void PreservePPOptions(PeakPicking2DOptions& options);

// The peak table on the clipboard (tabs, or commas with "iCommaSeparatedValues"), then the sound
// "Hero". Returns the clipboard status, or -108 when memory is short.
int CopyPeakList(Spectrum& s, const PickedPeaks& list, bool withWidth);

// The saved form under the document key "peaks": values per peak, then every value. Storing
// writes nothing for an empty list; restoring returns false (list untouched) when the key is
// absent or unusable, and skips peaks that are cut short or hold a value that is not a finite
// number.
void StorePeaks(const PickedPeaks& list, PValue& dictionary);
bool RestorePeaks(const PValue& dictionary, PickedPeaks& list);
