// Integral regions in the saved document (and in the regions pasteboard flavour, which has the
// same arrays): "integrals (1D)", "integrals (2D)", "integrals (3D)".
#include <algorithm>
#include <cmath>

#include "core/integrals.h"

namespace {

constexpr const char* kKeys[3] = {"integrals (1D)", "integrals (2D)", "integrals (3D)"};

int ValuesPerRegion(int dimensionality) { return dimensionality == 1 ? 3 : dimensionality == 2 ? 4 : 6; }

// Whether both limits lie inside the ppm window of the frame (an absent dimension: +-10000).
bool Inside(const Spectrum& s, int index, float high, float low) {
  double lo = -10000, hi = 10000;
  if (index >= 1 && index <= 3) {
    const NMRFrame& f = s.frame[index];
    lo = std::min(static_cast<double>(f.start), static_cast<double>(f.start) + f.range);
    hi = std::max(static_cast<double>(f.start), static_cast<double>(f.start) + f.range);
    // Limits written in single precision from the window itself must still count as inside.
    const double tolerance = 1e-6 * (std::fabs(lo) + std::fabs(hi)) + 1e-9;
    lo -= tolerance;
    hi += tolerance;
  }
  return lo <= low && low <= hi && lo <= high && high <= hi;
}

}  // namespace

PValue IntegralsToProperty(const IntegralList& regions, int dimensionality) {
  PValue a = PValue::Array();
  for (const IntegralRegion& r : regions) {
    const float v[6] = {r.xHigh, r.xLow, r.yHigh, r.yLow, r.zHigh, r.zLow};
    for (int k = 0; k < 2 * dimensionality; ++k) a.append(PValue::Real(v[k]));
    if (dimensionality == 1) {
      double c = std::round(static_cast<double>(r.zLow));
      if (!(c >= -2147483648.0)) c = 0;  // also NaN
      if (c > 2147483647.0) c = 2147483647.0;
      a.append(PValue::Integer(static_cast<int32_t>(c)));
    }
  }
  return a;
}

void StoreIntegrals(const IntegralList& regions, PValue& dictionary) {
  for (int d = 1; d <= 3; ++d) {
    IntegralList some;
    for (const IntegralRegion& r : regions)
      if (r.dimensionality() == d) some.push_back(r);
    if (!some.empty()) dictionary.set(kKeys[d - 1], IntegralsToProperty(some, d));
  }
}

void IntegralsFromProperty(IntegralList& regions, const PValue& array, const Spectrum* s, int dimensionality) {
  if (!array.isArray() || dimensionality < 1 || dimensionality > 3) return;
  const size_t per = static_cast<size_t>(ValuesPerRegion(dimensionality));
  const size_t whole = array.size() / per;
  for (size_t i = 0; i < whole; ++i) {
    float v[6];
    bool good = true;
    for (size_t k = 0; k < per && good; ++k) {
      double x = 0;
      good = array.at(i * per + k).getReal(x) && std::isfinite(x) && std::fabs(x) < 1e30;
      v[k] = static_cast<float>(x);
    }
    if (!good) continue;
    IntegralRegion r;
    r.xHigh = v[0];
    r.xLow = v[1];
    if (dimensionality == 1) {
      r.zLow = v[2];
    } else {
      r.yHigh = v[2];
      r.yLow = v[3];
      if (dimensionality == 3) {
        r.zHigh = v[4];
        r.zLow = v[5];
      }
    }
    if (s) {
      if (!Inside(*s, s->Xindex, r.xHigh, r.xLow)) continue;
      if (dimensionality >= 2 && !Inside(*s, s->Yindex, r.yHigh, r.yLow)) continue;
      if (dimensionality == 3 && !Inside(*s, s->Zindex, r.zHigh, r.zLow)) continue;
    }
    // The document's list stays sorted whatever order the regions come in.
    InsertIntegral(regions, r);
  }
}

void RestoreIntegrals(const PValue& dictionary, IntegralList& regions, const Spectrum* s) {
  for (int d = 1; d <= 3; ++d)
    if (const PValue* a = dictionary.find(kKeys[d - 1])) IntegralsFromProperty(regions, *a, s, d);
}
