#include "core/refdeconv.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/displaybuffer.h"
#include "platform/fft.h"

namespace {

// The stored reference: its time-domain correction (reference over ideal line) on the first half
// of a transform of size points.
struct Reference {
  std::vector<float> re, im;
  int32_t size = 0;
};
Reference gPeak;

// The smallest power of two >= n, at least 32.
int32_t TransformSize(int32_t n) {
  int32_t N = 32;
  while (N < n) N *= 2;
  return N;
}

constexpr double kSatelliteDistanceHz = 3.33;  // the 29Si satellites of TMS
constexpr double kMainFraction = 0.953168;
constexpr double kSatelliteFraction = 0.023416;

}  // namespace

int32_t RefDeconvSize() { return gPeak.size; }

void ComplexDivide(float* a, float* b, const float* c, const float* d, int64_t count) {
  for (int64_t k = 0; k < count; ++k) {
    double cr = c[k], ci = d[k];
    double m = cr * cr + ci * ci;
    if (m == 0) continue;
    double ar = a[k], ai = b[k];
    a[k] = static_cast<float>((ar * cr + ai * ci) / m);
    b[k] = static_cast<float>((ai * cr - ar * ci) / m);
  }
}

int32_t UndressPeaks(float* data, int32_t n, int32_t from, int32_t to, int32_t satellites, double target) {
  if (!data || n <= 0 || n > (1 << 30)) return gPeak.size;
  const int32_t N = TransformSize(n);
  const int32_t half = N / 2;
  try {
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    double sum = 0;
    int32_t top = from;
    if (from < to) {
      for (int32_t i = from; i <= to; ++i) {
        sum += data[i];
        if (data[i] > data[top]) top = i;
      }
    }
    // A region whose values add up to nothing (or to NaN) gives no ideal line to divide by: the
    // stored reference stays.
    if (from < to && sum != 0 && std::isfinite(sum)) {
      std::vector<float> re(N, 0.0f), im(N, 0.0f), idealR(N, 0.0f), idealI(N, 0.0f);
      std::copy(data + from, data + to + 1, re.begin() + from);
      double main = sum / half;
      if (satellites > 0) main *= kMainFraction;
      idealR[top] = static_cast<float>(main);
      if (satellites > 0 && top - satellites >= 0 && top + satellites < N) {
        float side = static_cast<float>(kSatelliteFraction * sum / half);
        idealR[top - satellites] = side;
        idealR[top + satellites] = side;
      }
      if (!FFTSplit(re.data(), im.data(), N, FFTDirection::Inverse) ||
          !FFTSplit(idealR.data(), idealI.data(), N, FFTDirection::Inverse))
        return gPeak.size;
      ComplexDivide(re.data(), im.data(), idealR.data(), idealI.data(), half);
      gPeak.re = std::move(re);
      gPeak.im = std::move(im);
      gPeak.size = N;
    }
    if (gPeak.size != N) return gPeak.size;  // none yet, or made for another size: not used

    std::vector<float> re(N, 0.0f), im(N, 0.0f);
    std::copy(data, data + n, re.begin());
    if (!FFTSplit(re.data(), im.data(), N, FFTDirection::Inverse)) return gPeak.size;
    re[0] *= 0.5f;
    im[0] *= 0.5f;
    std::fill(re.begin() + half, re.end(), 0.0f);
    std::fill(im.begin() + half, im.end(), 0.0f);
    ComplexDivide(re.data(), im.data(), gPeak.re.data(), gPeak.im.data(), half);
    for (int32_t k = 1; k < half; ++k) {
      double f = target > 0 ? std::exp(-1.442695 * target * target * double(k) * k) : std::exp(target * k);
      re[k] = static_cast<float>(re[k] * f);
      im[k] = static_cast<float>(im[k] * f);
    }
    if (!FFTSplit(re.data(), im.data(), N, FFTDirection::Forward)) return gPeak.size;
    std::copy(re.begin(), re.begin() + n, data);
  } catch (const std::bad_alloc&) {
    // Memory is short: the data and the stored reference stay as they were (so they do when no
    // FFT set-up can be made).
  }
  return gPeak.size;
}

void ReferenceDeconvolution(Spectrum& s, int flags, double ppmA, double ppmB, double width) {
  if (s.Yindex != 0 || s.Xindex < 1 || s.Xindex > 3) return;
  const NMRFrame& f = s.frame[s.Xindex];
  const int32_t n = f.pts;
  if (n <= 0) return;
  const int32_t from = ValidIndex(f, ppmA), to = ValidIndex(f, ppmB);
  DeComplexate(s);
  FillBuffer(s);
  if (width == 0 || !std::isfinite(width) || static_cast<int64_t>(s.buffer.size()) < n) return;
  const double sw = static_cast<double>(f.range) * f.MHz;  // Hz
  if (!(sw > 0)) return;
  const int32_t satellites = (flags & 1) ? static_cast<int32_t>(n * kSatelliteDistanceHz / sw) : 0;
  // The n points are zero filled to a power of two N before the transform, so one time-domain
  // step is n / (N sw) seconds rather than 1 / sw.
  const double swTransform = sw * TransformSize(n) / n;
  const double target = (flags & 2) ? -M_PI * width / swTransform : 0.5 * M_PI * width / swTransform;
  UndressPeaks(s.buffer.data(), n, from, to, satellites, target);
}
