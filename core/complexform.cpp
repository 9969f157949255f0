// The imaginary part of a spectrum: whether and how it can be phased, dropping it, and building
// it again from the real part by the Hilbert transform.
#include <algorithm>
#include <new>

#include "core/phase.h"
#include "core/toolcursor.h"
#include "platform/fft.h"
#include "platform/services.h"

// The score adds up over the dimensions longer than one point that are untransformed (level >= d)
// or listed in HyperShuffle: 2 for X or Y, and 1 more for a transformed Y held in HyperShuffle[0].
// With level 0, X = 1, Y = 2 and HyperShuffle {2, 1, 0}, it is 2 + 3 = 5.
int IsPhaseable(const Spectrum& s) {
  if ((s.flags & (kSpecReal | kSpecMagnitude)) || s.Idata.empty()) return 0;
  int score = 0;
  for (int d = 1; d <= 3; ++d) {
    if (s.frame[d].pts <= 1) continue;
    const bool imaginary = s.HyperShuffle[0] == d || s.HyperShuffle[1] == d || s.HyperShuffle[2] == d;
    if (!(s.level >= d || imaginary)) continue;
    if (d == s.Xindex || d == s.Yindex) score += 2;
    if (d == s.HyperShuffle[0] && s.level < d && d == s.Yindex) score += 1;
  }
  return score;
}

int HilbertTransform(const float* R, int64_t n, int64_t total, std::vector<float>& imaginary) {
  std::vector<float> out, re, im;
  try {
    out.assign(static_cast<size_t>(std::max<int64_t>(total, 0)), 0.0f);
    if (n >= 2) {
      re.resize(static_cast<size_t>(n));
      im.resize(static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return -108;
  }
  if (R && n >= 2) {
    // The positive times: the first ceil(n / 2) points (for an even n the middle point, shared
    // by both halves, is cleared with the negative times).
    const int64_t kept = (n + 1) / 2;
    // Point 0 is halved first, so it ends up scaled by 1 / n and the other kept points by 2 / n,
    // which makes up for the cleared half. For n = 8, point 0 is multiplied by 0.125, points 1 to
    // 3 by 0.25, and points 4 to 7 become 0.
    const float scale = 2.0f / static_cast<float>(n);
    for (int64_t row = 0; row + n <= total; row += n) {
      std::copy(R + row, R + row + n, re.begin());
      std::fill(im.begin(), im.end(), 0.0f);
      if (!FFTSplit(re.data(), im.data(), static_cast<size_t>(n), FFTDirection::Inverse)) return -108;
      re[0] *= 0.5f;
      im[0] *= 0.5f;
      for (int64_t k = 0; k < kept; ++k) {
        re[k] *= scale;
        im[k] *= scale;
      }
      std::fill(re.begin() + kept, re.end(), 0.0f);
      std::fill(im.begin() + kept, im.end(), 0.0f);
      if (!FFTSplit(re.data(), im.data(), static_cast<size_t>(n), FFTDirection::Forward)) return -108;
      std::copy(im.begin(), im.end(), out.begin() + row);
    }
  }
  // The caller's vector changes only here, so a failure leaves it as it was. Values past the last
  // whole row stay 0.
  imaginary.swap(out);
  return 0;
}

int ReComplexate(Spectrum& s) {
  if (s.Xindex < 1 || s.Xindex > 3) return 0;
  SetCursor(30);
  const int64_t total = std::min<int64_t>(TotalSize(s), static_cast<int64_t>(s.Rdata.size()));
  std::vector<float> imaginary;
  int status = HilbertTransform(s.Rdata.data(), s.frame[s.Xindex].pts, total, imaginary);
  if (status == 0) {
    try {
      imaginary.resize(s.Rdata.size(), 0.0f);
    } catch (const std::bad_alloc&) {
      status = -108;
    }
  }
  // Flags and HyperShuffle change together with Idata, and only after both allocating steps have
  // succeeded.
  if (status == 0) {
    s.Idata.swap(imaginary);
    s.HyperShuffle[0] = s.Xindex;
    s.flags |= kSpecConjugate;
    if (s.Yindex == 0) s.flags |= kSpecBufferStale;
    s.flags &= ~(kSpecReal | kSpecMagnitude);
  }
  SetCursor(CurrentToolCursor());
  return status;
}

int ToggleComplex(Spectrum& s) {
  if (s.Idata.empty()) return ReComplexate(s);
  // While a dimension is still untransformed the array is kept and zeroed, so a further call
  // zeroes it again instead of rebuilding it.
  if (s.level == 0)
    DeComplexate(s);
  else
    std::fill(s.Idata.begin(), s.Idata.end(), 0.0f);
  return 0;
}
