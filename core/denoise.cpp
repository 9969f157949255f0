/*
 * Works in two passes over the traces: the first marks the signals of each trace and measures its
 * noise, the second scales the unmarked points. The passes cannot be merged, because the factor
 * depends on the lowest noise of all traces.
 */
#include "core/denoise.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/signalmask.h"
#include "core/datamovers.h"

void DeNoise(Spectrum& s) {
  if (s.Yindex == 0 || s.Xindex < 1 || s.Xindex > 3) return;
  DeComplexate(s);
  if (s.Xindex != 1) TransposeSpectrum(s, 1, s.Xindex);
  // The transpose result is not tested; a failed move shows up here as an X dimension other than
  // 1.
  if (s.Xindex != 1) return;
  const int64_t n = s.frame[1].pts;
  const int64_t rows = SlowiSize(s, 1);
  if (n < 1 || rows < 1 || static_cast<int64_t>(s.Rdata.size()) < n * rows || n > std::numeric_limits<int>::max())
    return;
  std::vector<uint8_t> masks;
  std::vector<double> noise;
  try {
    masks.assign(static_cast<size_t>(n * rows), 0);
    noise.resize(static_cast<size_t>(rows));
  } catch (const std::bad_alloc&) {
    return;
  }

  // The noise level of each trace: the mean absolute value of the points outside its signals.
  double lowest = std::numeric_limits<double>::infinity();
  for (int64_t r = 0; r < rows; ++r) {
    float* row = s.Rdata.data() + r * n;
    uint8_t* mask = masks.data() + r * n;
    SetRegions(row, mask, r > 0 ? kRegionsKeepThreshold : 0, n, 2);
    double sum = 0;
    int64_t count = 0;
    for (int64_t k = 0; k < n; ++k)
      if (!mask[k]) {
        sum += std::fabs(row[k]);
        ++count;
      }
    noise[r] = count > 0 ? sum / count : 0;
    // A zero level is skipped, as it would make every factor 0.
    if (noise[r] > 0 && noise[r] < lowest) lowest = noise[r];
  }
  if (!std::isfinite(lowest)) return;  // no trace has any noise

  for (int64_t r = 0; r < rows; ++r) {
    if (!(noise[r] > 0) || !std::isfinite(noise[r])) continue;
    // The factor is at most 1: noise levels 2, 4 and 8 give 1, 0.5 and 0.25.
    const double factor = lowest / noise[r];
    float* row = s.Rdata.data() + r * n;
    const uint8_t* mask = masks.data() + r * n;
    for (int64_t k = 0; k < n; ++k)
      if (!mask[k]) row[k] = static_cast<float>(row[k] * factor);
  }
}
