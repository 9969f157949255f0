/*
 * Fills the display buffer from the start of Rdata or, when there are no stored points and the
 * spectrum is simulated, through a hook shared by all spectra.
 */
#include "core/displaybuffer.h"

#include <algorithm>
#include <new>

#include "core/spectrum.h"

namespace {

TheoricPointsHook gTheoricPoints = nullptr;

}  // namespace

TheoricPointsHook SetTheoricDataPointsHook(TheoricPointsHook hook) {
  TheoricPointsHook previous = gTheoricPoints;
  gTheoricPoints = hook;
  return previous;
}

void TheoricDataPoints(Spectrum& spectrum) {
  if (gTheoricPoints) gTheoricPoints(spectrum);
}

void SubtractPolynomial(float* values, int64_t n, const double* coefficients, int order) {
  if (!values || !coefficients || n <= 0 || order < 0) return;
  for (int64_t i = 0; i < n; ++i)
    values[i] = float(values[i] - PolynomialValue(coefficients, order, PolynomialAbscissa(double(i), n)));
}

int FillBuffer(Spectrum& s) {
  int status = 0;
  if (!s.Rdata.empty()) {
    const int x = s.Xindex >= 1 && s.Xindex <= 3 ? s.Xindex : 1;
    const size_t n = size_t(std::max(s.frame[x].pts, 0));
    try {
      s.buffer.assign(n, 0.0f);
      // When Rdata is shorter than the dimension, the rest of the buffer keeps the zeros just
      // assigned.
      std::copy_n(s.Rdata.begin(), std::min(n, s.Rdata.size()), s.buffer.begin());
      // The baseline is subtracted from the copy, so Rdata keeps its values and refilling does not
      // subtract it twice.
      if (s.level == 0 && s.poly) SubtractPolynomial(s.buffer.data(), int64_t(n), s.poly, s.corrNo);
    } catch (const std::bad_alloc&) {
      status = -108;
    }
  } else if (s.flags & kSpecSimulated) {
    TheoricDataPoints(s);
  }
  s.flags &= ~kSpecBufferStale;
  return status;
}
