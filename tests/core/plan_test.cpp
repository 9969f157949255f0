/*
 * Checks the processing plan: adding and finding steps, storing them as property-list
 * dictionaries, reading them back, and writing the text report. The tests build plans with Body,
 * look steps up with Find, and pick stored dictionaries out with StepDict; FullPlan supplies the
 * shared sample with a step of every kind. Data go from plan to stored array to XML text and back,
 * and the tests compare both the text and single values, because some values are omitted or
 * altered on the way. Damaged dictionaries are expected to cost only their own step. The clipboard
 * test replaces the installed pasteboard and must put it back to null before it ends.
 */
#include <cmath>
#include <functional>

#include "core/plan.h"
#include "platform/pasteboard.h"
#include "tests/support/testsupport.h"

namespace {

// Appends a new step and returns its typed body for filling in. Calling it twice with one key adds
// two steps rather than reusing the first. T must be the type that belongs to the kind, and the
// kind must be one that AddPlanStep knows, since it returns null for others.
template <class T>
T& Body(Plan& plan, int dimension, int kind) {
  PlanStep* step = AddPlanStep(plan, PlanStep::Key(dimension, kind));
  EXPECT_NE(step, nullptr);
  return *step->as<T>();
}

// Looks a step up by the same key that Body builds, but never adds one. The result is null when
// the plan has no such step, so callers that dereference it directly must have added the step
// before.
template <class T>
const T* Find(const Plan& plan, int dimension, int kind) {
  const PlanStep* step = GetProcess(plan, PlanStep::Key(dimension, kind));
  return step ? step->as<T>() : nullptr;
}

// A plan with a step of every kind, every optional key in use somewhere, and the report's
// sections all reachable.
Plan FullPlan() {
  // Each pair of dimension and kind occurs once here, so StepDict can pick any step without
  // ambiguity. The values are chosen to survive storing unchanged; the moving averages 32 and 16,
  // for example, are already powers of two and are not rounded when read.
  Plan plan;
  auto& hp = Body<HighPassFilterStep>(plan, 1, kHighPassFilter);
  hp.count = 2;
  hp.frequencies[0] = 4.79f;
  hp.frequencies[1] = 1.25f;
  hp.selectivity = 12;
  auto& lp1 = Body<LinearPredictionStep>(plan, 1, kLinearPrediction);
  lp1.method = 2;
  // Two ranges are filled, each with four numbers, and the method is nonzero. The stored array
  // therefore has 2 * 4 + 1 = 9 values, which the round-trip test counts.
  lp1.signals[0] = 8, lp1.equations[0] = 64, lp1.first[0] = 0, lp1.last[0] = 3;
  lp1.signals[1] = 16, lp1.equations[1] = 512, lp1.first[1] = 2048, lp1.last[1] = 4095;
  auto& ft1 = Body<FTOptions>(plan, 1, kFourierTransform);
  ft1.size = 16384;
  // Sets the low fourteen bits except two, so the round trip sees switches stored as true as well
  // as switches stored as false.
  ft1.flags = 0x3FFF & ~kFTHypercomplex & ~kFTSubtractDC;
  const float coeff[6] = {0.3f, 1.5f, 90, 60, 80, 0.5f};
  std::copy(coeff, coeff + 6, ft1.coeff);
  auto& ft2 = Body<FTOptions>(plan, 2, kFourierTransform);
  ft2.size = 1024;
  ft2.shuffle = 1;
  ft2.echo = 3;
  // No coefficient bit is set here, so this step shows that coefficient keys such as "exp
  // broadening" are left out, while the first dimension's step shows them written.
  ft2.flags = kFTConjugate | kFTApplyWeights;
  auto& lp2 = Body<LinearPredictionStep>(plan, 2, kLinearPrediction);
  lp2.method = 1;
  lp2.signals[0] = 4, lp2.equations[0] = 32, lp2.first[0] = 128, lp2.last[0] = 255;
  auto& bp1 = Body<BaseplaneStep>(plan, 1, kBaseplaneCorrection);
  bp1.function = 0, bp1.order = 0, bp1.movingAverage = 32, bp1.priority = 1;
  // Only this baseplane step is restricted. The limits are written for it and left out for the one
  // on dimension 2.
  bp1.restricted = 1, bp1.from = 0.5f, bp1.to = 9.5f;
  auto& bp2 = Body<BaseplaneStep>(plan, 2, kBaseplaneCorrection);
  bp2.function = 1, bp2.order = 3, bp2.movingAverage = 16, bp2.priority = 2;
  auto& poly = Body<PolynomialStep>(plan, 1, kPolynomial);
  poly.order = 2;
  poly.coefficients[0] = 0.125, poly.coefficients[1] = -1.5, poly.coefficients[2] = 3.25;
  auto& dr = Body<DataReductionStep>(plan, 1, kDataReduction);
  dr.from = 0.5f, dr.to = 10, dr.binSize = 0.04f, dr.offsetBins = 7;
  auto& mono = Body<MonoExponentialFitStep>(plan, 1, kMonoExponentialFit);
  mono.minD = 1e-10f, mono.maxD = 5e-9f, mono.signalToNoise = 3.5f, mono.minPpm = 0.5f, mono.maxPpm = 8.5f;
  // The log scale is off on purpose: a missing key reads as on, so the round trip only holds if
  // the false value is really written.
  mono.rows = 128, mono.maxSigma = 6, mono.smooth = 2, mono.logScale = 0;
  auto& qr = Body<QRDosyStep>(plan, 1, kQRDosy);
  qr.count = 2, qr.D[0] = 2e-10f, qr.D[1] = 1.5e-9f, qr.signalToNoise = 10, qr.minPpm = 1, qr.maxPpm = 7.25f;
  qr.smooth = 3, qr.mask = 3, qr.over = 5;
  return plan;
}

// Every bit the report reads: dimensions 1 and 2 (suppression only on 1), the 2D operations,
// both DOSY fits and both covariances.
constexpr uint32_t kAllPerformed = (7u << 8) | (5u << 16) | 0xF0 | (0xFu << 27);

// Returns the first dictionary whose step name and dimension both match. The result is a reference
// into the stored array, so that array must outlive it; callers that pass a temporary have to copy
// the result in the same statement. Every element up to the match must have a string step type,
// because it is dereferenced without a check.
const PValue& StepDict(const PValue& stored, const char* name, int dimension) {
  for (const PValue& d : stored.elements())
    if (*d.stringFor("! Processing") == name && d.integerFor("! f-index") == dimension) return d;
  // Static, so that the reference stays valid after the return when nothing matched. The test is
  // marked as failed but carries on with this empty value.
  static const PValue none;
  ADD_FAILURE() << "no " << name << " for f" << dimension;
  return none;
}

}  // namespace

TEST(Plan, LookupFindsTheLastStepOfAKey) {
  Plan plan;
  Body<FTOptions>(plan, 1, kFourierTransform).size = 1024;
  Body<FTOptions>(plan, 2, kFourierTransform).size = 256;
  PolynomialStep& poly = Body<PolynomialStep>(plan, 1, kPolynomial);
  Body<FTOptions>(plan, 1, kFourierTransform).size = 4096;
  // Both steps for dimension 1 are still in the plan; the later one, with 4096, hides the earlier
  // one with 1024. The step for dimension 2 has another key and is not affected.
  EXPECT_EQ(Find<FTOptions>(plan, 1, kFourierTransform)->size, 4096);
  EXPECT_EQ(Find<FTOptions>(plan, 2, kFourierTransform)->size, 256);
  EXPECT_EQ(GetProcess(plan, PlanStep::Key(3, kFourierTransform)), nullptr);
  EXPECT_EQ(GetProcess(plan, PlanStep::Key(1, kLinearPrediction)), nullptr);
  // A spectrum's baseline points into a Polynomial step: the step stays where it is as the list grows.
  const double* coefficients = poly.coefficients;
  // The added keys use dimensions 2 and 3 only, so none of them can hide the Polynomial step on
  // dimension 1. A hundred additions are meant to make the list grow, which would expose a step
  // that moves in memory.
  for (int i = 0; i < 100; ++i) AddPlanStep(plan, PlanStep::Key(2 + i % 2, i % 8));
  EXPECT_EQ(Find<PolynomialStep>(plan, 1, kPolynomial), &poly);
  EXPECT_EQ(Find<PolynomialStep>(plan, 1, kPolynomial)->coefficients, coefficients);
  // Unknown kinds are not steps.
  EXPECT_EQ(AddPlanStep(plan, PlanStep::Key(1, 8)), nullptr);
  // MakePlanStep fills a step that belongs to no plan and reports an unknown kind by returning
  // false, where AddPlanStep returns null.
  PlanStep out;
  EXPECT_FALSE(MakePlanStep(PlanStep::Key(1, 9), out));
  EXPECT_TRUE(MakePlanStep(PlanStep::Key(2, kQRDosy), out));
  // The key holds the dimension above the low 16 bits and the kind within them: dimension 2 and
  // kind 7 give 131079.
  EXPECT_EQ(out.key, 2 * 65536 + 7);
  EXPECT_NE(out.as<QRDosyStep>(), nullptr);
  EXPECT_EQ(out.as<QRDosyStep>()->count, 0);
}

// Reads a stored document and checks each step against literal values. Unlike the round trip, this
// catches a reader and a writer that have changed together and still agree with each other.
TEST(Plan, SavedPlanReadsFieldByField) {
  std::optional<PValue> document = PlistFromXML(ReadTestFile(TestDataDir() + "/core/saved_plan.plist"));
  ASSERT_TRUE(document);
  Plan plan = RestoreHistory(document->find("processing parameters"), 2);
  ASSERT_EQ(plan.size(), 10u);
  // Kind and dimension of each expected step, in parallel. The steps must come back in the order
  // of the stored array, and there must be as many entries here as the size asserted above.
  const int kinds[] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 7};
  const int dims[] = {1, 1, 1, 2, 1, 1, 2, 1, 1, 1};
  for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i]->key, PlanStep::Key(dims[i], kinds[i])) << i;

  const auto& hp = *plan[0]->as<HighPassFilterStep>();
  EXPECT_EQ(hp.count, 4);  // the fifth stored frequency is dropped
  EXPECT_FLOAT_EQ(hp.frequencies[0], 4.78f);
  EXPECT_FLOAT_EQ(hp.frequencies[2], -0.25f);
  EXPECT_FLOAT_EQ(hp.frequencies[3], 7.26f);
  EXPECT_EQ(hp.selectivity, 24);

  const auto& lp = *plan[1]->as<LinearPredictionStep>();
  EXPECT_EQ(lp.method, 2);
  EXPECT_EQ(lp.signals[0], 8);
  EXPECT_EQ(lp.equations[0], 64);
  // Positions are signed: a range that lies before the first point, here -4 to -1, is kept as
  // stored.
  EXPECT_EQ(lp.first[0], -4);
  EXPECT_EQ(lp.last[0], -1);
  EXPECT_EQ(lp.signals[1], 16);
  EXPECT_EQ(lp.equations[1], 512);
  EXPECT_EQ(lp.first[1], 2048);
  EXPECT_EQ(lp.last[1], 4095);
  EXPECT_EQ(lp.signals[2], 0);  // two ranges

  const auto& ft1 = *plan[2]->as<FTOptions>();
  EXPECT_EQ(ft1.size, 16384);
  EXPECT_EQ(ft1.shuffle, 0);  // "shuffling" absent
  // The whole flag word is compared, so a bit that is set by mistake fails as surely as one that
  // is missing.
  EXPECT_EQ(ft1.flags, kFTConjugate | kFTLinearPrediction | kFTApplyWeights | kFTExpBroadening | kFTSineShift |
                           kFTTruncate);  // "subtract D.C." absent: off
  EXPECT_FLOAT_EQ(ft1.coeff[0], 0.3f);
  EXPECT_FLOAT_EQ(ft1.coeff[1], 0);
  EXPECT_FLOAT_EQ(ft1.coeff[2], 90);
  EXPECT_FLOAT_EQ(ft1.coeff[4], 250);
  EXPECT_EQ(ft1.echo, 76);
  const auto& ft2 = *plan[3]->as<FTOptions>();
  EXPECT_EQ(ft2.size, 1024);
  EXPECT_EQ(ft2.shuffle, 2);
  EXPECT_EQ(ft2.flags, kFTQuadrature | kFTHypercomplex | kFTSubtractDC);
  EXPECT_EQ(ft2.echo, 0);

  const auto& poly = *plan[4]->as<PolynomialStep>();
  // The order is one less than the number of coefficients. The values are exact in binary, so they
  // are compared without a tolerance.
  EXPECT_EQ(poly.order, 2);
  EXPECT_EQ(poly.coefficients[0], 0.125);
  EXPECT_EQ(poly.coefficients[1], -1.5);
  EXPECT_EQ(poly.coefficients[2], 3.25);

  const auto& bp1 = *plan[5]->as<BaseplaneStep>();
  EXPECT_EQ(bp1.function, 0);
  EXPECT_EQ(bp1.priority, 1);
  EXPECT_EQ(bp1.order, 4);
  EXPECT_EQ(bp1.movingAverage, 128);  // 100 rounded up to a power of two
  EXPECT_EQ(bp1.restricted, 1);
  EXPECT_FLOAT_EQ(bp1.from, 0.5f);
  EXPECT_FLOAT_EQ(bp1.to, 9.5f);
  const auto& bp2 = *plan[6]->as<BaseplaneStep>();
  EXPECT_EQ(bp2.function, 1);  // "function" absent: polynomial
  EXPECT_EQ(bp2.movingAverage, 128);
  EXPECT_EQ(bp2.restricted, 0);

  const auto& dr = *plan[7]->as<DataReductionStep>();
  EXPECT_FLOAT_EQ(dr.from, 0.5f);
  EXPECT_FLOAT_EQ(dr.to, 10);
  EXPECT_FLOAT_EQ(dr.binSize, 0.04f);
  EXPECT_EQ(dr.offsetBins, 0);  // absent

  const auto& mono = *plan[8]->as<MonoExponentialFitStep>();
  EXPECT_FLOAT_EQ(mono.minD, 1e-10f);
  EXPECT_FLOAT_EQ(mono.maxD, 5e-9f);
  EXPECT_FLOAT_EQ(mono.signalToNoise, 3.5f);
  EXPECT_FLOAT_EQ(mono.minPpm, 0.5f);
  EXPECT_FLOAT_EQ(mono.maxPpm, 8.5f);
  EXPECT_EQ(mono.rows, 128);
  EXPECT_EQ(mono.maxSigma, 6);
  EXPECT_EQ(mono.smooth, 2);
  EXPECT_EQ(mono.logScale, 1);  // absent: on
  EXPECT_EQ(mono.firstIndex, 0);

  const auto& qr = *plan[9]->as<QRDosyStep>();
  EXPECT_EQ(qr.count, 2);
  EXPECT_FLOAT_EQ(qr.D[0], 2e-10f);
  EXPECT_FLOAT_EQ(qr.D[1], 1.5e-9f);
  EXPECT_FLOAT_EQ(qr.signalToNoise, 10);
  EXPECT_FLOAT_EQ(qr.minPpm, 1);
  EXPECT_FLOAT_EQ(qr.maxPpm, 7.25f);
  EXPECT_EQ(qr.smooth, 3);
  EXPECT_EQ(qr.mask, 3);
  EXPECT_EQ(qr.over, 5);

  // A document without a processing history gives a null pointer here. That and a value of the
  // wrong kind both yield an empty plan rather than a failure.
  EXPECT_TRUE(RestoreHistory(nullptr, 1).empty());
  PValue notAnArray = PValue::Dict();
  EXPECT_TRUE(RestoreHistory(&notAnArray, 1).empty());
}

// Stores a plan, passes it through XML, restores it and stores it again. Equal text at both ends
// covers every stored field without naming it, but a field that is never written would go
// unnoticed, so the dictionaries are also checked directly.
TEST(Plan, EveryKindRoundTripsThroughXML) {
  Plan plan = FullPlan();
  const PValue stored = StoreHistory(plan);
  ASSERT_EQ(stored.size(), plan.size());
  const std::string xml = PlistToXML(stored);
  std::optional<PValue> back = PlistFromXML(xml);
  ASSERT_TRUE(back);
  Plan again = RestoreHistory(&*back, 2);
  ASSERT_EQ(again.size(), plan.size());
  EXPECT_EQ(PlistToXML(StoreHistory(again)), xml);
  for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(again[i]->key, plan[i]->key);

  // Keys, types and the values written only in some states.
  const PValue& hp = StepDict(stored, "High-Pass Filter", 1);
  // Only the frequencies within the step's count are written, not the whole fixed array.
  EXPECT_EQ(hp.find("frequencies")->size(), 2u);
  EXPECT_EQ(hp.find("frequencies")->at(0).kind(), PValue::Kind::Real);
  EXPECT_EQ(hp.find("selectivity")->kind(), PValue::Kind::Integer);
  const PValue& ft1 = StepDict(stored, "Fourier Transform", 1);
  EXPECT_EQ(ft1.find("FT size")->kind(), PValue::Kind::Integer);
  // Both values are 0 in this step, and zero is expressed by leaving the key out. The step for
  // dimension 2 has them nonzero and must have the keys.
  EXPECT_EQ(ft1.find("shuffling"), nullptr);
  EXPECT_EQ(ft1.find("delete first"), nullptr);
  for (const char* key : {"conjugate", "quadrature", "real FT", "hypercomplex", "magnitude", "Use Linear Prediction",
                          "subtract D.C.", "apply weights"})
    EXPECT_EQ(ft1.find(key)->kind(), PValue::Kind::Boolean) << key;
  // A switch that is off is still written, as false. The reader needs this, since it rejects a
  // step that lacks a required boolean such as "magnitude".
  EXPECT_EQ(ft1.boolFor("hypercomplex"), false);
  EXPECT_EQ(ft1.boolFor("magnitude"), true);
  EXPECT_EQ(ft1.realFor("1st point premult."), 0.5);
  const PValue& ft2 = StepDict(stored, "Fourier Transform", 2);
  EXPECT_EQ(*ft2.stringFor("shuffling"), "phase sensitive");
  EXPECT_EQ(ft2.integerFor("delete first"), 3);
  EXPECT_EQ(ft2.find("exp broadening"), nullptr);  // its bit is clear
  const PValue& lp1 = *StepDict(stored, "Linear Prediction", 1).find("coeff. - equations - first and last predicted pts.");
  ASSERT_EQ(lp1.size(), 9u);  // two ranges, then the method
  EXPECT_EQ(lp1.at(8).kind(), PValue::Kind::Integer);
  int64_t method = 0;
  ASSERT_TRUE(lp1.at(8).getInteger(method));
  EXPECT_EQ(method, 2);
  const PValue& bp1 = StepDict(stored, "Baseplane Correction", 1);
  EXPECT_EQ(*bp1.stringFor("function"), "Whittaker");
  EXPECT_EQ(bp1.realFor("from ppm"), 0.5);
  EXPECT_EQ(StepDict(stored, "Baseplane Correction", 2).find("from ppm"), nullptr);
  EXPECT_EQ(StepDict(stored, "Polynomial", 1).find("coefficients")->size(), 3u);
  EXPECT_EQ(StepDict(stored, "Mono Exponential Fit", 1).boolFor("log scale"), false);
  EXPECT_EQ(StepDict(stored, "Mono Exponential Fit", 1).integerFor("points"), 128);
  EXPECT_EQ(StepDict(stored, "QR-DOSY", 1).integerFor("over %"), 5);
}

// Covers what storing changes or leaves out. Eight steps are added and five are stored: the
// high-pass filter without frequencies, the linear prediction without ranges and the polynomial of
// order -1 disappear.
TEST(Plan, StoredValuesThatDoNotReadBackTheSame) {
  Plan plan;
  Body<BaseplaneStep>(plan, 1, kBaseplaneCorrection).movingAverage = 200;
  Body<BaseplaneStep>(plan, 2, kBaseplaneCorrection).movingAverage = 100;
  auto& fast = Body<LinearPredictionStep>(plan, 1, kLinearPrediction);
  fast.signals[0] = 8, fast.equations[0] = 100, fast.first[0] = 1024, fast.last[0] = 2047;
  Body<QRDosyStep>(plan, 1, kQRDosy);  // no coefficients
  // Steps that carry nothing are not written.
  Body<HighPassFilterStep>(plan, 1, kHighPassFilter);
  Body<LinearPredictionStep>(plan, 2, kLinearPrediction);
  Body<PolynomialStep>(plan, 1, kPolynomial).order = -1;
  auto& gap = Body<LinearPredictionStep>(plan, 3, kLinearPrediction);  // a 0 in signals ends the list
  gap.signals[0] = 4, gap.signals[2] = 6;

  const PValue stored = StoreHistory(plan);
  ASSERT_EQ(stored.size(), 5u);
  // A width of 200 is stored as 127, while 100 is stored as it is. Rounding up to a power of two
  // happens on reading, so both come back as 128.
  EXPECT_EQ(stored.at(0).integerFor("moving average filter"), 127);
  EXPECT_EQ(stored.at(1).integerFor("moving average filter"), 100);
  EXPECT_EQ(stored.at(2).find("coeff. - equations - first and last predicted pts.")->size(), 4u);  // method 0
  // An empty coefficient list does not drop this step, unlike the empty filter and prediction
  // steps; only the key is left out.
  EXPECT_EQ(stored.at(3).find("diffusion coeff."), nullptr);
  // Four values are one range: the 6 in the third place follows a zero and is not reached.
  EXPECT_EQ(stored.at(4).find("coeff. - equations - first and last predicted pts.")->size(), 4u);

  Plan back = RestoreHistory(&stored, 1);
  // The steps on dimensions 2 and 3 come back too, although the second argument is 1.
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0]->as<BaseplaneStep>()->movingAverage, 128);
  EXPECT_EQ(back[1]->as<BaseplaneStep>()->movingAverage, 128);
  EXPECT_EQ(back[2]->as<LinearPredictionStep>()->method, 0);
  EXPECT_EQ(back[2]->as<LinearPredictionStep>()->last[0], 2047);
  EXPECT_EQ(back[3]->as<QRDosyStep>()->count, 0);
}

TEST(Plan, BadDictionariesAreSkipped) {
  // Each case spoils one copy of a valid step; the array holds it between two good steps.
  const PValue good = StepDict(StoreHistory(FullPlan()), "Fourier Transform", 2);
  const PValue goodLP = StepDict(StoreHistory(FullPlan()), "Linear Prediction", 1);
  const PValue goodBase = StepDict(StoreHistory(FullPlan()), "Baseplane Correction", 1);
  const PValue goodHP = StepDict(StoreHistory(FullPlan()), "High-Pass Filter", 1);
  const PValue goodQR = StepDict(StoreHistory(FullPlan()), "QR-DOSY", 1);
  const PValue goodMono = StepDict(StoreHistory(FullPlan()), "Mono Exponential Fit", 1);
  struct Case {
    const char* what;
    const PValue* base;
    // Changes the copy it is given in place, either by setting or removing a key or by overwriting
    // one element of a nested array.
    std::function<void(PValue&)> spoil;
  } cases[] = {
      {"unknown step type", &good, [](PValue& d) { d.set("! Processing", PValue::String("Xylophone")); }},
      {"empty step type", &good, [](PValue& d) { d.set("! Processing", PValue::String("")); }},
      {"step type not a string", &good, [](PValue& d) { d.set("! Processing", PValue::Integer(2)); }},
      {"no step type", &good, [](PValue& d) { d.remove("! Processing"); }},
      {"no dimension", &good, [](PValue& d) { d.remove("! f-index"); }},
      {"dimension 0", &good, [](PValue& d) { d.set("! f-index", PValue::Integer(0)); }},
      {"dimension 4", &good, [](PValue& d) { d.set("! f-index", PValue::Integer(4)); }},
      {"dimension as text", &good, [](PValue& d) { d.set("! f-index", PValue::String("1")); }},
      {"size as text", &good, [](PValue& d) { d.set("FT size", PValue::String("1024")); }},
      {"size beyond 32 bits", &good, [](PValue& d) { d.set("FT size", PValue::Integer(int64_t(1) << 33)); }},
      {"required boolean missing", &good, [](PValue& d) { d.remove("magnitude"); }},
      {"boolean as a number", &good, [](PValue& d) { d.set("real FT", PValue::Integer(1)); }},
      {"optional boolean as a number", &good, [](PValue& d) { d.set("subtract D.C.", PValue::Integer(1)); }},
      {"shuffling not a string", &good, [](PValue& d) { d.set("shuffling", PValue::Integer(1)); }},
      {"delete first beyond a byte", &good, [](PValue& d) { d.set("delete first", PValue::Integer(300)); }},
      {"coefficient not finite", &good, [](PValue& d) { d.set("exp broadening", PValue::Real(NAN)); }},
      {"coefficient beyond a float", &good, [](PValue& d) { d.set("sine shift", PValue::Real(1e300)); }},
      {"LP ranges missing", &goodLP, [](PValue& d) { d.remove("coeff. - equations - first and last predicted pts."); }},
      {"LP ranges not an array", &goodLP,
       [](PValue& d) { d.set("coeff. - equations - first and last predicted pts.", PValue::Integer(8)); }},
      {"LP value as text", &goodLP,
       [](PValue& d) { d.find("coeff. - equations - first and last predicted pts.")->elements()[1] = PValue::String("64"); }},
      {"LP negative signals", &goodLP,
       [](PValue& d) { d.find("coeff. - equations - first and last predicted pts.")->elements()[0] = PValue::Integer(-8); }},
      {"selectivity beyond 16 bits", &goodHP, [](PValue& d) { d.set("selectivity", PValue::Integer(40000)); }},
      {"frequency as text", &goodHP, [](PValue& d) { d.find("frequencies")->elements()[0] = PValue::String("4.7"); }},
      {"baseplane priority missing", &goodBase, [](PValue& d) { d.remove("priority"); }},
      {"moving average too wide", &goodBase, [](PValue& d) { d.set("moving average filter", PValue::Integer(40000)); }},
      {"restricted without upper limit", &goodBase, [](PValue& d) { d.remove("to ppm"); }},
      {"fit without smoothing", &goodMono, [](PValue& d) { d.remove("smooth"); }},
      {"percentage beyond a byte", &goodQR, [](PValue& d) { d.set("over %", PValue::Integer(200)); }},
  };
  // The array holds a good step, the spoiled one, a plain string and an unspoiled copy of the
  // base. Exactly two steps must survive: three would mean that the damage was accepted, and one
  // that reading stopped at the first bad entry. Where the base is the good step itself, both
  // survivors share a key, and both are kept.
  for (const Case& c : cases) {
    PValue spoiled = *c.base;
    c.spoil(spoiled);
    PValue array = PValue::Array();
    array.append(good);
    array.append(spoiled);
    array.append(PValue::String("not a dictionary"));
    array.append(*c.base);
    Plan plan = RestoreHistory(&array, 2);
    EXPECT_EQ(plan.size(), 2u) << c.what;
  }
}

// An unknown method is treated more gently than other bad values in the same array: it becomes 0
// and the step with its ranges is kept, whereas a negative signal count or a text value drops the
// whole step.
TEST(Plan, LinearPredictionMethodsWithoutAComputationAreNotRead) {
  for (int64_t method : {3, 7, -1}) {
    PValue d = StepDict(StoreHistory(FullPlan()), "Linear Prediction", 1);
    // The method is the last of the nine values, after the two ranges. Changing it is possible
    // because d is a separate copy.
    d.find("coeff. - equations - first and last predicted pts.")->elements().back() = PValue::Integer(method);
    PValue array = PValue::Array();
    array.append(d);
    Plan plan = RestoreHistory(&array, 1);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0]->as<LinearPredictionStep>()->method, 0) << method;
    // The second range is still there, so replacing the method did not shift or cut the list.
    EXPECT_EQ(plan[0]->as<LinearPredictionStep>()->signals[1], 16);
  }
}

TEST(Plan, ReportMatchesTheStoredText) {
  EXPECT_EQ(ProcessingReport(FullPlan(), kAllPerformed), ReadTestFile(TestDataDir() + "/core/processing_report.txt"));
  // Without performed bits only the baseline steps are listed; a bit whose step is missing adds nothing.
  Plan plan;
  auto& bp = Body<BaseplaneStep>(plan, 2, kBaseplaneCorrection);
  bp.function = 0, bp.order = 9, bp.movingAverage = 8;
  // Bits 8, 9, 10, 27 and 28 claim operations for which this plan has no step, so they must leave
  // no text. The baseline line appears although no bit asks for it. Lines end in carriage returns,
  // which the comparison includes.
  EXPECT_EQ(ProcessingReport(plan, (1u << 8) | (2u << 8) | (4u << 8) | (3u << 27)),
            "====  Processing Parameters  ===="
            "\r\rBaseline Correction along f2 by a Whittaker Smoother with lambda = 1 and moving average filter = 8"
            "\r\r\r");
}

TEST(Plan, ReportGoesToTheClipboardWithASound) {
  ScopedRecordingServices services;
  auto memory = std::make_unique<MemoryPasteboard>();
  // InstallPasteboard takes over ownership, so a plain pointer is kept to inspect the board
  // afterwards. It must not be used once another pasteboard has been installed.
  MemoryPasteboard* pasteboard = memory.get();
  InstallPasteboard(std::move(memory));
  const Plan plan = FullPlan();
  CopyProcessing(plan, kAllPerformed);
  const std::vector<PasteboardItem> items = pasteboard->items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 1u);
  const PasteboardFlavour* text = items[0].find(kUTF8PlainText);
  ASSERT_NE(text, nullptr);
  // The clipboard must hold the report byte for byte, with nothing converted or appended.
  EXPECT_EQ(std::string(text->data.begin(), text->data.end()), ProcessingReport(plan, kAllPerformed));
  EXPECT_EQ(services->sounds, std::vector<std::string>{"Ping"});

  // A clipboard that cannot be cleared ends it silently.
  struct Locked : MemoryPasteboard {
    int clear() override { return -1; }
  };
  auto locked = std::make_unique<Locked>();
  Locked* lockedBoard = locked.get();
  InstallPasteboard(std::move(locked));
  CopyProcessing(plan, kAllPerformed);
  // A nonzero result from clear stops the copy before anything is put on the board. The sound
  // count below stays at 1, from the first copy, so no sound suggests success.
  EXPECT_TRUE(lockedBoard->items().empty());
  EXPECT_EQ(services->sounds.size(), 1u);
  // Removes the local board so that later tests do not find it still installed.
  InstallPasteboard(nullptr);
}
