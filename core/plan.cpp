// The processing plan: its steps, their lookup and their property-list form.
#include "core/plan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>

namespace {

// The Store functions write these exact spellings and the Read functions look them up, so a
// changed key makes RestoreStep skip or misread steps saved under the old one.
constexpr const char* kProcessingKey = "! Processing";
constexpr const char* kDimensionKey = "! f-index";
constexpr const char* kLPRangesKey = "coeff. - equations - first and last predicted pts.";
// ReadFT compares stored text with this string and relies on the echo string sorting before it.
constexpr const char* kPhaseSensitive = "phase sensitive";
constexpr const char* kEchoAntiEcho = "echo anti-echo";

// The Fourier Transform options stored as booleans, in the order they are written.
struct FlagKey {
  const char* key;
  uint16_t bit;
};
constexpr FlagKey kFTBooleans[] = {
    {"conjugate", kFTConjugate},   {"quadrature", kFTQuadrature},
    {"real FT", kFTRealFT},         {"hypercomplex", kFTHypercomplex},
    {"magnitude", kFTMagnitude},   {"Use Linear Prediction", kFTLinearPrediction},
    {"subtract D.C.", kFTSubtractDC}, {"apply weights", kFTApplyWeights},
};
// The weighting coefficients, coeff[0] to coeff[5], each stored when its bit is set.
constexpr FlagKey kFTCoefficients[] = {
    {"exp broadening", kFTExpBroadening}, {"gaussian broadening", kFTGaussianBroadening},
    {"sine shift", kFTSineShift},         {"sqr sine shift", kFTSqrSineShift},
    {"truncate", kFTTruncate},            {"1st point premult.", kFTFirstPointPremult},
};

PValue Float(float v) { return PValue::Real(v); }
PValue Int(int64_t v) { return PValue::Integer(v); }

// The count is not stored beside the values. Readers take it from the array's length, so callers
// clamp count to the size of the source array first.
PValue FloatArray(const float* values, int count) {
  PValue a = PValue::Array();
  for (int i = 0; i < count; ++i) a.append(Float(values[i]));
  return a;
}

// ---- Writing ----

void StoreHighPass(PValue& d, const HighPassFilterStep& b) {
  d.set("frequencies", FloatArray(b.frequencies, std::min<int>(b.count, 4)));
  d.set("selectivity", Int(b.selectivity));
}

// The first zero signal count ends the ranges, so signals of {12, 0, 5} give 1 and the third range
// is not stored.
int RangesInUse(const LinearPredictionStep& b) {
  int n = 0;
  while (n < 3 && b.signals[n] != 0) ++n;
  return n;
}

// Flattens the ranges into one array, four values each, in the order ReadLP indexes them. A
// nonzero method follows as one extra value: two ranges with method 1 give 4 + 4 + 1 = 9 values,
// and the remainder of 9 / 4 tells the reader that a method is present. Method 0 is left out and
// comes back as the default.
void StoreLP(PValue& d, const LinearPredictionStep& b) {
  PValue a = PValue::Array();
  for (int r = 0; r < RangesInUse(b); ++r) {
    a.append(Int(b.signals[r]));
    a.append(Int(b.equations[r]));
    a.append(Int(b.first[r]));
    a.append(Int(b.last[r]));
  }
  if (b.method != 0) a.append(Int(b.method));
  d.set(kLPRangesKey, std::move(a));
}

void StoreFT(PValue& d, const FTOptions& b) {
  d.set("FT size", Int(b.size));
  if (b.shuffle == 1) d.set("shuffling", PValue::String(kPhaseSensitive));
  if (b.shuffle == 2) d.set("shuffling", PValue::String(kEchoAntiEcho));
  // Written even when false, because ReadFT rejects a step that lacks one of these keys, except
  // for "subtract D.C.".
  for (const auto& f : kFTBooleans) d.set(f.key, PValue::Boolean((b.flags & f.bit) != 0));
  // The presence of a coefficient's key stands for its flag bit, so a value whose bit is clear is
  // not kept.
  for (int i = 0; i < 6; ++i)
    if (b.flags & kFTCoefficients[i].bit) d.set(kFTCoefficients[i].key, Float(b.coeff[i]));
  if (b.echo != 0) d.set("delete first", Int(b.echo));
}

void StorePolynomial(PValue& d, const PolynomialStep& b) {
  PValue a = PValue::Array();
  // An order of 2 writes three coefficients, and the cap at 7 keeps the loop inside the
  // eight-element array. Float would narrow them to single precision, so PValue::Real is called
  // directly.
  for (int i = 0; i <= std::min<int>(b.order, 7); ++i) a.append(PValue::Real(b.coefficients[i]));
  d.set("coefficients", std::move(a));
}

void StoreBaseplane(PValue& d, const BaseplaneStep& b) {
  d.set("priority", Int(b.priority));
  d.set("polynomial order", Int(b.order));
  // Widths over 127 are written as 127. ReadBaseplane rounds up to a power of two, so 128 is
  // stored as 127 and comes back as 128.
  d.set("moving average filter", Int(std::min<int16_t>(b.movingAverage, 127)));
  if (b.restricted) {
    d.set("from ppm", Float(b.from));
    d.set("to ppm", Float(b.to));
  }
  d.set("function", PValue::String(b.function == 0 ? "Whittaker" : "Polynomial"));
}

void StoreDataReduction(PValue& d, const DataReductionStep& b) {
  d.set("apply from ppm", Float(b.from));
  d.set("to ppm", Float(b.to));
  d.set("size of each bin", Float(b.binSize));
  d.set("bins for offset correction", Int(b.offsetBins));
}

void StoreMonoExponential(PValue& d, const MonoExponentialFitStep& b) {
  d.set("min D", Float(b.minD));
  d.set("max D", Float(b.maxD));
  d.set("signal/noise", Float(b.signalToNoise));
  d.set("min ppm", Float(b.minPpm));
  d.set("max ppm", Float(b.maxPpm));
  d.set("points", Int(b.rows));
  d.set("max sigma", Int(b.maxSigma));
  d.set("smooth", Int(b.smooth));
  d.set("log scale", PValue::Boolean(b.logScale != 0));
}

// count is recovered from the length of the coefficient array, which is omitted when there are
// none. firstIndex and lastIndex are working values and are not written, as in the
// mono-exponential step.
void StoreQRDosy(PValue& d, const QRDosyStep& b) {
  if (b.count > 0) d.set("diffusion coeff.", FloatArray(b.D, std::min<int>(b.count, 5)));
  d.set("signal/noise", Float(b.signalToNoise));
  d.set("min ppm", Float(b.minPpm));
  d.set("max ppm", Float(b.maxPpm));
  d.set("smooth", Int(b.smooth));
  d.set("mask", Int(b.mask));
  d.set("over %", Int(b.over));
}

// The dictionary of one step; none when the step carries nothing.
std::optional<PValue> StoreStep(const PlanStep& step) {
  const int kind = step.kind();
  const char* name = PlanKindName(kind);
  // The alternatives of PlanBody stand in the order of PlanKind, so index and kind must agree.
  // This test is what keeps the pointers from as() below from being null.
  if (!name || static_cast<int>(step.body.index()) != kind) return std::nullopt;
  PValue d = PValue::Dict();
  d.set(kProcessingKey, PValue::String(name));
  d.set(kDimensionKey, Int(step.dimension()));
  switch (kind) {
    case kHighPassFilter: {
      const auto& b = *step.as<HighPassFilterStep>();
      if (b.count <= 0) return std::nullopt;
      StoreHighPass(d, b);
      break;
    }
    case kLinearPrediction: {
      const auto& b = *step.as<LinearPredictionStep>();
      if (RangesInUse(b) == 0) return std::nullopt;
      StoreLP(d, b);
      break;
    }
    case kFourierTransform: StoreFT(d, *step.as<FTOptions>()); break;
    case kPolynomial: {
      const auto& b = *step.as<PolynomialStep>();
      if (b.order < 0) return std::nullopt;
      StorePolynomial(d, b);
      break;
    }
    case kBaseplaneCorrection: StoreBaseplane(d, *step.as<BaseplaneStep>()); break;
    case kDataReduction: StoreDataReduction(d, *step.as<DataReductionStep>()); break;
    case kMonoExponentialFit: StoreMonoExponential(d, *step.as<MonoExponentialFitStep>()); break;
    case kQRDosy: StoreQRDosy(d, *step.as<QRDosyStep>()); break;
  }
  return d;
}

// ---- Reading ----

// Typed reads of one dictionary. A read that fails (key missing where it is required, wrong
// type, value out of the field's range, a float that is not finite) marks the dictionary bad.
class Reader {
 public:
  // Keeps a reference, so the dictionary must outlive the reader. A failed read returns a zero or
  // empty value instead of stopping, and ok_ never goes back to true, so RestoreStep can run a
  // whole Read function and test ok() once at the end.
  explicit Reader(const PValue& d) : d_(d) {}
  bool ok() const { return ok_; }
  void reject() { ok_ = false; }
  bool has(const char* key) const { return d_.find(key) != nullptr; }

  template <class T>
  T integer(const char* key) {
    const PValue* v = d_.find(key);
    if (!v) return fail<T>();
    return integerOf<T>(*v);
  }
  template <class T>
  T integerOf(const PValue& v) {
    int64_t i = 0;
    // Checked in 64 bits before narrowing: 300 fails for uint8_t and -1 for uint16_t, rather than
    // wrapping to a value that looks valid.
    if (!v.getInteger(i) || i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
      return fail<T>();
    return static_cast<T>(i);
  }
  float real(const char* key) {
    const PValue* v = d_.find(key);
    if (!v) return fail<float>();
    return realOf(*v);
  }
  float realOf(const PValue& v) {
    double r = 0;
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined. 1e39 is finite as a double but exceeds FLT_MAX, about 3.4e38, and fails.
    if (!v.getReal(r) || !std::isfinite(r) || std::fabs(r) > FLT_MAX) return fail<float>();
    return static_cast<float>(r);
  }
  double real64Of(const PValue& v) {
    double r = 0;
    if (!v.getReal(r) || !std::isfinite(r)) return fail<double>();
    return r;
  }
  bool boolean(const char* key) {
    const PValue* v = d_.find(key);
    bool b = false;
    if (!v || !v->getBool(b)) return fail<bool>();
    return b;
  }
  // An optional boolean: absent gives the default, a value of another type marks it bad.
  bool boolean(const char* key, bool absent) { return has(key) ? boolean(key) : absent; }
  const PValue& array(const char* key) {
    const PValue* v = d_.find(key);
    if (!v || !v->isArray()) return fail<const PValue&>();
    return *v;
  }
  const std::string* string(const char* key) {
    const PValue* v = d_.find(key);
    if (!v || !v->isString()) return fail<const std::string*>();
    return v->string();
  }

 private:
  template <class T>
  T fail() {
    ok_ = false;
    if constexpr (std::is_reference_v<T>) {
      // A reference needs an object to bind to, so a failed array() hands out this shared
      // constant, which outlives the call.
      static const PValue none;
      return none;
    } else {
      return T{};
    }
  }
  const PValue& d_;
  bool ok_ = true;
};

void ReadHighPass(Reader& r, HighPassFilterStep& b) {
  const PValue& a = r.array("frequencies");
  // Entries past the fourth are ignored rather than rejected.
  b.count = static_cast<int16_t>(std::min<size_t>(a.size(), 4));
  for (int i = 0; i < b.count; ++i) b.frequencies[i] = r.realOf(a.at(i));
  b.selectivity = r.integer<int16_t>("selectivity");
}

void ReadLP(Reader& r, LinearPredictionStep& b) {
  const PValue& a = r.array(kLPRangesKey);
  const size_t n = a.size();
  // Only whole groups of four count, up to the three the step can hold: 9 values give 2 ranges, 17
  // give 3.
  const int ranges = static_cast<int>(std::min<size_t>(n / 4, 3));
  for (int i = 0; i < ranges; ++i) {
    b.signals[i] = r.integerOf<uint16_t>(a.at(4 * i));
    b.equations[i] = r.integerOf<uint16_t>(a.at(4 * i + 1));
    b.first[i] = r.integerOf<int32_t>(a.at(4 * i + 2));
    b.last[i] = r.integerOf<int32_t>(a.at(4 * i + 3));
  }
  if (n % 4 != 0) {
    // The value after the ranges is the method; one without a computation is not accepted.
    int64_t method = 0;
    // 4 * (n / 4) is the index just after the last whole group, 8 when n is 9. The value is read
    // without the Reader, so an unusable method leaves the field at 0 and does not reject the
    // step.
    if (a.at(4 * (n / 4)).getInteger(method) && method >= 0 && method <= 2) b.method = static_cast<uint8_t>(method);
  }
}

void ReadFT(Reader& r, FTOptions& b) {
  if (r.has("shuffling")) {
    if (const std::string* s = r.string("shuffling")) {
      // Equal text gives 1. Text sorting before "phase sensitive", as "echo anti-echo" does, gives
      // 2, and text sorting after it gives 0.
      const int order = s->compare(kPhaseSensitive);
      b.shuffle = order == 0 ? 1 : order < 0 ? 2 : 0;
    }
  }
  b.size = r.integer<int32_t>("FT size");
  for (int i = 0; i < 6; ++i)
    if (r.has(kFTCoefficients[i].key)) {
      b.coeff[i] = r.real(kFTCoefficients[i].key);
      b.flags |= kFTCoefficients[i].bit;
    }
  if (r.has("delete first")) b.echo = r.integer<uint8_t>("delete first");
  for (const auto& f : kFTBooleans) {
    // "subtract D.C." may be absent and then counts as off; the other seven keys are required.
    const bool on = f.bit == kFTSubtractDC ? r.boolean(f.key, false) : r.boolean(f.key);
    if (on) b.flags |= f.bit;
  }
}

void ReadPolynomial(Reader& r, PolynomialStep& b) {
  const PValue& a = r.array("coefficients");
  const int n = static_cast<int>(std::min<size_t>(a.size(), 8));
  // The order follows from the length: three values give order 2. An empty array gives -1, which
  // StoreStep leaves out.
  b.order = static_cast<int8_t>(n - 1);
  for (int i = 0; i < n; ++i) b.coefficients[i] = r.real64Of(a.at(i));
}

// The smallest power of two at or above v (1 for v below 2).
int64_t PowerOfTwoAtLeast(int64_t v) {
  // The 2^40 bound stops the loop at 2^41 for huge v, so the shift cannot overflow. A value of 5
  // gives 8.
  int64_t p = 1;
  while (p < v && p <= (int64_t{1} << 40)) p <<= 1;
  return p;
}

void ReadBaseplane(Reader& r, BaseplaneStep& b) {
  // Without the "function" key the step is polynomial. With it only the first letter counts:
  // "Whittaker" gives 0, other text 1.
  b.function = 1;
  if (r.has("function"))
    if (const std::string* s = r.string("function")) b.function = (!s->empty() && (*s)[0] == 'W') ? 0 : 1;
  b.priority = r.integer<uint8_t>("priority");
  b.order = r.integer<uint8_t>("polynomial order");
  const int64_t width = r.integer<int64_t>("moving average filter");
  const int64_t rounded = PowerOfTwoAtLeast(width);
  // Rounding can push a width out of int16_t, so the test comes after it: 16384 stays, while 16385
  // becomes 32768 and rejects the step.
  if (rounded > std::numeric_limits<int16_t>::max()) r.reject();
  else b.movingAverage = static_cast<int16_t>(rounded);
  // This key alone marks the correction as restricted, and once it is present "to ppm" is required
  // too.
  if (r.has("from ppm")) {
    b.restricted = 1;
    b.from = r.real("from ppm");
    b.to = r.real("to ppm");
  }
}

void ReadDataReduction(Reader& r, DataReductionStep& b) {
  b.from = r.real("apply from ppm");
  b.to = r.real("to ppm");
  b.binSize = r.real("size of each bin");
  if (r.has("bins for offset correction")) b.offsetBins = r.integer<int32_t>("bins for offset correction");
}

void ReadMonoExponential(Reader& r, MonoExponentialFitStep& b) {
  b.minD = r.real("min D");
  b.maxD = r.real("max D");
  b.signalToNoise = r.real("signal/noise");
  b.minPpm = r.real("min ppm");
  b.maxPpm = r.real("max ppm");
  b.rows = r.integer<int32_t>("points");
  b.maxSigma = r.integer<int32_t>("max sigma");
  b.smooth = r.integer<int32_t>("smooth");
  // A missing key means a logarithmic scale, although a new step starts with logScale 0.
  b.logScale = r.boolean("log scale", true) ? 1 : 0;
}

void ReadQRDosy(Reader& r, QRDosyStep& b) {
  if (r.has("diffusion coeff.")) {
    const PValue& a = r.array("diffusion coeff.");
    b.count = static_cast<uint8_t>(std::min<size_t>(a.size(), 5));
    for (int i = 0; i < b.count; ++i) b.D[i] = r.realOf(a.at(i));
  }
  b.signalToNoise = r.real("signal/noise");
  b.minPpm = r.real("min ppm");
  b.maxPpm = r.real("max ppm");
  b.smooth = r.integer<int32_t>("smooth");
  b.mask = r.integer<uint8_t>("mask");
  b.over = r.integer<int8_t>("over %");
}

// Only the first letter is compared, which works because the eight names in PlanKindName have
// different initials. A new kind needs an initial of its own.
int KindFromName(const std::string& name) {
  if (name.empty()) return -1;
  switch (name[0]) {
    case 'H': return kHighPassFilter;
    case 'L': return kLinearPrediction;
    case 'F': return kFourierTransform;
    case 'P': return kPolynomial;
    case 'B': return kBaseplaneCorrection;
    case 'D': return kDataReduction;
    case 'M': return kMonoExponentialFit;
    case 'Q': return kQRDosy;
    default: return -1;
  }
}

// The step one dictionary describes; false when it is skipped.
bool RestoreStep(const PValue& d, PlanStep& step) {
  if (!d.isDict()) return false;
  const std::string* name = d.stringFor(kProcessingKey);
  if (!name) return false;
  const int kind = KindFromName(*name);
  if (kind < 0) return false;
  Reader r(d);
  const int32_t dimension = r.integer<int32_t>(kDimensionKey);
  // The dimension is checked before it goes into the key. Key(2, 2) is 2 * 65536 + 2 = 131074, and
  // dimension() keeps just eight bits of the upper part, so 257 would read back as 1.
  if (!r.ok() || dimension < 1 || dimension > 3) return false;
  if (!MakePlanStep(PlanStep::Key(dimension, kind), step)) return false;
  switch (kind) {
    case kHighPassFilter: ReadHighPass(r, *step.as<HighPassFilterStep>()); break;
    case kLinearPrediction: ReadLP(r, *step.as<LinearPredictionStep>()); break;
    case kFourierTransform: ReadFT(r, *step.as<FTOptions>()); break;
    case kPolynomial: ReadPolynomial(r, *step.as<PolynomialStep>()); break;
    case kBaseplaneCorrection: ReadBaseplane(r, *step.as<BaseplaneStep>()); break;
    case kDataReduction: ReadDataReduction(r, *step.as<DataReductionStep>()); break;
    case kMonoExponentialFit: ReadMonoExponential(r, *step.as<MonoExponentialFitStep>()); break;
    case kQRDosy: ReadQRDosy(r, *step.as<QRDosyStep>()); break;
  }
  // Some fields may be filled when a later read fails, so the caller must discard the step on
  // false.
  return r.ok();
}

}  // namespace

bool MakePlanStep(int32_t key, PlanStep& out) {
  // Built aside and assigned at the end, so an unknown kind leaves out as it was.
  PlanBody body;
  switch (key & 0xFFFF) {
    case kHighPassFilter: body.emplace<HighPassFilterStep>(); break;
    case kLinearPrediction: body.emplace<LinearPredictionStep>(); break;
    case kFourierTransform: body.emplace<FTOptions>(); break;
    case kPolynomial: body.emplace<PolynomialStep>(); break;
    case kBaseplaneCorrection: body.emplace<BaseplaneStep>(); break;
    case kDataReduction: body.emplace<DataReductionStep>(); break;
    case kMonoExponentialFit: body.emplace<MonoExponentialFitStep>(); break;
    case kQRDosy: body.emplace<QRDosyStep>(); break;
    default: return false;
  }
  out.key = key;
  out.body = body;
  return true;
}

const char* PlanKindName(int kind) {
  // Indexed by PlanKind, so the order must follow the enum.
  static constexpr const char* kNames[] = {"High-Pass Filter",     "Linear Prediction", "Fourier Transform",
                                           "Polynomial",           "Baseplane Correction", "Data Reduction",
                                           "Mono Exponential Fit", "QR-DOSY"};
  return kind >= 0 && kind < 8 ? kNames[kind] : nullptr;
}

PlanStep* AddPlanStep(Plan& plan, int32_t key) {
  try {
    // The step is complete before it enters the list. If push_back runs out of memory, the
    // unique_ptr still owns the step and frees it.
    auto step = std::make_unique<PlanStep>();
    if (!MakePlanStep(key, *step)) return nullptr;
    plan.push_back(std::move(step));
    return plan.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

PlanStep* GetProcess(const Plan& plan, int32_t key) {
  // Several steps may share a key; going backwards lets the most recently added one win.
  for (auto it = plan.rbegin(); it != plan.rend(); ++it)
    if (*it && (*it)->key == key) return it->get();
  return nullptr;
}

PValue StoreHistory(const Plan& plan) {
  PValue array = PValue::Array();
  try {
    for (const auto& step : plan)
      if (step)
        if (auto d = StoreStep(*step)) array.append(std::move(*d));
  } catch (const std::bad_alloc&) {
    // Steps already converted are dropped, so a caller does not get a partial history after a
    // memory failure.
    return PValue::Array();
  }
  return array;
}

Plan RestoreHistory(const PValue* array, int dimensions) {
  Plan plan;
  if (!array || !array->isArray()) return plan;
  try {
    // The clamp keeps the reserved room between 6 and 18 steps; a longer array is still restored
    // in full.
    plan.reserve(static_cast<size_t>(6 * std::clamp(dimensions, 1, 3)));
    for (const PValue& d : array->elements()) {
      auto step = std::make_unique<PlanStep>();
      // A bad dictionary drops just its own step. The rest keep their relative order, which
      // GetProcess depends on for repeated keys.
      if (RestoreStep(d, *step)) plan.push_back(std::move(step));
    }
  } catch (const std::bad_alloc&) {
    return Plan();
  }
  return plan;
}
