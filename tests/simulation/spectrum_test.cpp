// The simulated spectrum: its frame, the line shapes of its points, the display buffer and the
// stepping of parameters.
#include <gtest/gtest.h>

#include <numbers>

#include "core/displaybuffer.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "import/importhooks.h"
#include "tests/document/dochelpers.h"
#include "simulation/liouville.h"
#include "simulation/simulatedspectrum.h"
#include "simulation/simulationhooks.h"
#include "tests/simulation/simfixtures.h"

namespace {

// Two single nuclei, lines at 100 and 200 Hz (100 MHz), populations 1 and 2.
std::unique_ptr<Theoric> TwoLines(float secondPpm = 2) {
  // Both lines sit well inside the default margins, 1 ppm being 100 Hz at 100 MHz. The tests rely
  // on the unequal populations 1 and 2 to tell the lines apart by area and height.
  return MakeTheoric("2G1X01G1X01", TableBuilder(100)
                                        .population(1, 0, false)
                                        .population(2, 1, false)
                                        .shift(1, {0}, 0, false)
                                        .shift(secondPpm, {0}, 1, false)
                                        .build());
}

// Rectangle sum over the half-open range [from, to), so neighbouring ranges share no point. The
// caller must keep to within the size of points.
double Area(const std::vector<float>& points, double h, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += points[i];
  return sum * h;
}

// Full width at half height of the peak near index c (linear interpolation), in points.
double FWHM(const std::vector<float>& p, size_t c) {
  // Half is taken from the point at c, not from the true top between points, so a peak that falls
  // between two samples gives a slightly larger width.
  const double half = p[c] / 2;
  // Both ends start on the peak. With p[c] positive each loop takes at least one step, provided c
  // is not at an end of the array, so l + 1 and r - 1 below are still above half.
  size_t l = c, r = c;
  while (l > 0 && p[l] > half) --l;
  while (r + 1 < p.size() && p[r] > half) ++r;
  // The crossing lies between l, at or below half, and l + 1, above it. With half 1 and neighbours
  // 0.8 and 1.2 this gives l + 0.5.
  const double left = l + (half - p[l]) / (p[l + 1] - p[l]);
  // The mirror image on the falling side: values 1.2 at r - 1 and 0.8 at r with half 1 give r -
  // 0.5.
  const double right = r - 1 + (p[r - 1] - half) / (p[r - 1] - p[r]);
  return right - left;
}

}  // namespace

TEST(SimulatedSpectrum, TheFrameSpansTheLinesAndTheirMargins) {
  ScopedSimulationPreferences prefs;
  auto t = TwoLines();
  EXPECT_EQ(MakeLines(*t), 2);
  const NMRFrame& f = SimulationFrame(*t);
  EXPECT_EQ(f.pts, 2000) << "200 Hz at ten points per default width of 1 Hz";
  EXPECT_EQ(f.start, 0.5f) << "(100 Hz - 50 margin) / 100 MHz";
  // The frame runs from 50 to 250 Hz, a 50 Hz margin beyond each line, and 200 Hz at 100 MHz is 2
  // ppm.
  EXPECT_EQ(f.range, 2.0f);
  EXPECT_EQ(f.MHz, 100.0f);
  EXPECT_DOUBLE_EQ(HzPerPoint(*t), 0.1);
  // Index 0 is at the high-frequency end and the axis runs downward, so the first point's middle
  // is half a step of 0.1 Hz below 250.
  EXPECT_DOUBLE_EQ(FirstPointHz(*t), 250 - 0.05) << "the middle of the first point";
  EXPECT_EQ(t->plotBuffer.size(), 2000u);

  // A line below -720 ppm neither moves the axis nor is drawn.
  auto far = MakeTheoric("3G1X01G1X01G1X01", TableBuilder(100)
                                                 .population(1, 0, false)
                                                 .population(2, 1, false)
                                                 .population(5, 2, false)
                                                 .shift(1, {0}, 0, false)
                                                 .shift(2, {0}, 1, false)
                                                 .shift(-800, {0}, 2, false)
                                                 .build());
  // The far line still counts among the lines made; it is left out only of the frame and of the
  // plot.
  EXPECT_EQ(MakeLines(*far), 3);
  EXPECT_EQ(SimulationFrame(*far).pts, 2000);
  EXPECT_EQ(SimulationFrame(*far).start, 0.5f);
  std::vector<float> withFar, without;
  TheoricPlot(*far, withFar);
  TheoricPlot(*t, without);
  // Exact equality of floats is intended: a skipped line must add nothing to a single point, and
  // both plots share the same axis.
  EXPECT_EQ(withFar, without);
}

TEST(SimulatedSpectrum, LorentzianAndGaussianLinesHaveHalfTheirIntensityAsArea) {
  ScopedSimulationPreferences prefs;
  // The two ends of the mixing range: 100 gives a pure Lorentzian, 0 a pure Gaussian.
  for (float lorentzian : {100.0f, 0.0f}) {
    SCOPED_TRACE(lorentzian);
    auto t = TwoLines();
    SetTheoricValue(*t, kQLorentz, lorentzian);
    MakeLines(*t);
    std::vector<float> points;
    TheoricPlot(*t, points);
    const double h = HzPerPoint(*t);
    // The line at 200 Hz (intensity 2) lies at index (249.95 - 200) / 0.1, the one at 100 Hz at 1499.5.
    const size_t c = size_t(std::lround((FirstPointHz(*t) - 200) / h));
    // Lorentzians are cut at span x width / 2 = 25 Hz: 2/pi atan(50) of the area remains.
    const double kept = lorentzian > 0 ? 2 / std::numbers::pi * std::atan(50.0) : 1.0;
    // Index 1000 is at 150 Hz, halfway between the lines. Each one ends 25 Hz from its centre at
    // the latest when Lorentzian, so neither half picks up area from the other line.
    EXPECT_NEAR(Area(points, h, 0, 1000), 2 * 0.5 * kept, 1e-3);
    EXPECT_NEAR(Area(points, h, 1000, 2000), 1 * 0.5 * kept, 1e-3);
    EXPECT_NEAR(FWHM(points, c) * h, 1.0, 0.02) << "the default width (interpolated between 0.1 Hz points)";
    // The area is 1, half of intensity 2. At a width of 1 Hz the top is 2/pi, about 0.637, for the
    // Lorentzian and 2 sqrt(ln 2 / pi), about 0.939, for the Gaussian.
    const double peak = lorentzian > 0 ? 2 / (std::numbers::pi * 1.0) * 0.5 * 2 / 1.0
                                       : 2 * std::sqrt(std::numbers::ln2 / std::numbers::pi);
    // The nearest samples are 0.05 Hz off the centre, where a Lorentzian of 1 Hz width has already
    // lost about 1 % of its height; the 2 % tolerance covers that.
    EXPECT_NEAR(std::max(points[c], points[c - 1]), peak, 0.02 * peak);
  }
}

TEST(SimulatedSpectrum, TheDisplayBufferTakesTheSimulatedPoints) {
  ScopedSimulationPreferences prefs;
  // The hook must be in place before FillBuffer, which reaches the simulated points through it.
  InstallSimulationHooks();
  std::unique_ptr<Theoric> t = RestoreTheory(SpinSystemsFixture("ab.spins"));
  Spectrum s;
  s.Xindex = 1;
  s.flags = kSpecSimulated | kSpecReal;
  // The unique_ptr t keeps ownership. The spectrum is declared after it and so goes out of scope
  // first.
  s.face = t.get();
  LivingTheory(*t, nullptr, s);
  EXPECT_EQ(t->spectrum, &s);
  EXPECT_GT(s.frame[1].pts, 0);
  EXPECT_EQ(s.frame[1].MHz, 400.0f);
  float shift = 2.1f;
  ASSERT_TRUE(SetTheoricValue(*t, 8, shift));
  ShowTheoric(*t, 0);
  // ShowTheoric only marks the buffer. The points are computed by the FillBuffer call that
  // follows, which also clears the mark.
  EXPECT_TRUE(s.flags & kSpecBufferStale);
  EXPECT_EQ(FillBuffer(s), 0);
  std::vector<float> expected;
  TheoricPlot(*t, expected);
  EXPECT_EQ(s.buffer, expected);
  EXPECT_FALSE(s.flags & kSpecBufferStale);
  // The hook is global to the process, so it is taken out again for the tests that run after this
  // one.
  SetTheoricDataPointsHook(nullptr);
}

TEST(SimulatedSpectrum, IncrementValueSteps) {
  ScopedSimulationPreferences prefs;
  // The rows used below follow the order of these calls: the two populations, the two shifts at
  // rows 9 and 10, then the rate at row 11.
  QTable table = TableBuilder(400)
                     .population(1, 0, false)
                     .population(1, 1, false)
                     .shift(2, {0}, 0, false)
                     .shift(1, {0}, 1, false)
                     .add(kQRate, 500, {{0, 1, 0, 1}}, false)
                     .build();
  auto t = MakeTheoric("2G1X01G1X01", std::move(table));
  struct Case {
    int row, steps;
    float before, after;
  } cases[] = {
      {9, 1, 2, 2.00125f},   // 0.5 Hz at 400 MHz
      {9, -2, 2, 1.9975f},
      {11, 1, 500, 502.5f},  // 1 % of the rate above 100
      {11, 1, 50, 50.5f},
      {11, -1, 0.2f, 0},     // clamped at the limit
      {9, 0, 2, 2},          // no step, no change
  };
  // A shift step is 0.5 / 400 = 0.00125 ppm, so two steps down from 2 give 1.9975. A rate step is
  // expected to be 2.5 at 500 and 0.5 at 50; from 0.2 a step down would pass zero and stops there.
  for (const Case& c : cases) {
    // The value is written directly so that each case starts from its own number, not from the
    // result of the case before; ResetTheoric then brings the theory in line with it.
    t->parameters[size_t(c.row)].value = c.before;
    ResetTheoric(*t, false);
    EXPECT_FLOAT_EQ(IncrementValue(*t, c.row, c.steps), c.after) << c.row << " " << c.steps << " " << c.before;
  }
}

TEST(SimulatedSpectrum, AVeryWideFrameIsSampledMoreCoarsely) {
  ScopedSimulationPreferences prefs;
  auto t = MakeTheoric("1G1X01", TableBuilder()
                                     .population(1)
                                     .shift(2, {0})
                                     .add(kQWidth, 500, {{0, 0, 0, 1}})
                                     .build());
  // With a width of 500 Hz the margin on each side is 5000 x 500 Hz = 2.5 MHz, which makes the 5
  // MHz frame.
  float span = 5000;
  SetTheoricValue(*t, kQSpan, span);
  MakeLines(*t);
  const NMRFrame& f = SimulationFrame(*t);
  EXPECT_EQ(f.pts, kMostSimulatedPoints) << "5 MHz at 0.1 Hz a point would be 5e7 points";
  // The cap on the points leaves the range alone, so it is the spacing between points that grows.
  EXPECT_NEAR(f.range * f.MHz, 2 * 5000 * 500.0, 1);
  EXPECT_EQ(t->plotBuffer.size(), size_t(kMostSimulatedPoints));
}

TEST(SimulatedSpectrum, AFailedExchangeSolutionSaysSoAndShowsNothing) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  auto t = MakeTheoric("2G1X01G1X01", TableBuilder(100)
                                          .population(1, 0, false)
                                          .population(1, 1, false)
                                          .shift(1, {0}, 0, false)
                                          .shift(2, {0}, 1, false)
                                          .add(kQRate, 10, {{0, 1, 0, 1}}, false)
                                          .build());
  t->exchange->ownSolver = 1;
  // A NaN on the diagonal makes the solution fail for certain. It is written past the parameters,
  // so the state is marked changed by hand on the next line.
  t->spaces[0].hamiltonian[t->spaces[0].at(1, 1)] = NAN;
  t->spaces[0].state = kSpaceChanged;
  MakeLines(*t);
  // Wrong size and nonzero values on purpose: the checks below pass only if the plot both resizes
  // the vector and clears it.
  std::vector<float> points(5, 1.0f);
  TheoricPlot(*t, points);
  // One alert for MakeLines and TheoricPlot together, so the failure is not announced twice.
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "NOT CONVERGED");
  EXPECT_EQ(services->alerts[0].message, "degenerate system?");
  EXPECT_EQ(points.size(), size_t(SimulationFrame(*t).pts));
  EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](float v) { return v == 0; }));
}

TEST(SimulatedSpectrum, ASpinSystemFileOpensAsASimulatedDocument) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  RecordingWindow window;
  ScopedDocumentHooks hooks;
  // Stands in for the real window: the document gets the recording one and the hook reports
  // success. The window is declared before the hooks, so it outlives them.
  hooks->createWindow = [&](NMRdocument& d) {
    d.window = &window;
    return true;
  };
  InstallSimulationHooks();
  Dossier d;
  d.file = d.path = TestDataDir() + "/simulation/exchange.spins";
  ASSERT_EQ(FillDossier(d), 0);
  // The file takes the same road as measured data: the dossier is filled, detection returns a
  // raw-data descriptor, and the document takes that descriptor over.
  XFileResult r = ReadXFile(&d, true);
  ASSERT_TRUE(r.fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(r.fid), true);
  ASSERT_TRUE(doc);
  Theoric* t = SimulationOf(*doc);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->document, doc.get());
  EXPECT_EQ(t->spectrum, doc->spectrum.get());
  const NMRFrame& f = doc->spectrum->frame[doc->spectrum->Xindex];
  EXPECT_EQ(f.pts, 3250);
  EXPECT_FLOAT_EQ(f.start, -1.75f);
  ASSERT_EQ(FillBuffer(*doc->spectrum), 0);
  ASSERT_EQ(doc->spectrum->buffer.size(), 3250u);
  const auto top = std::max_element(doc->spectrum->buffer.begin(), doc->spectrum->buffer.end());
  // The index of the tallest point is turned back into Hz by subtracting, because frequency falls
  // as the index grows.
  const double topHz = FirstPointHz(*t) - double(top - doc->spectrum->buffer.begin()) * HzPerPoint(*t);
  EXPECT_GT(topHz, 100) << "the more populated site at 100 Hz, pulled toward the other by the exchange";
  EXPECT_LT(topHz, 120);
  // A change announced to the document marks its buffer stale.
  EXPECT_NE(IncrementValue(*t, 11, 10), 100);
  EXPECT_TRUE(doc->spectrum->flags & kSpecBufferStale);
  // Cleared so that the check below sees only what ShowTheoric causes. Redraws are posted, and
  // nothing is recorded until runPosted.
  window.redraws.clear();
  ShowTheoric(*t, 0);
  services->runPosted();
  EXPECT_FALSE(window.redraws.empty()) << "the document view and the overlay are redrawn";
  window.redraws.clear();
  EXPECT_EQ(IncrementValue(*t, 9, 0), 1.0f) << "no step: the shift stays";
  services->runPosted();
  EXPECT_EQ(window.redraws, std::vector<int>{1}) << "only the document view, for the drawer's letters";
  ShowTheoric(*t, 1);
  EXPECT_TRUE(services->alerts.empty());
  // The document is disposed of while the window and the hooks still exist; only then are the
  // global simulation hooks removed.
  DisposeDocument(*doc);
  SetTheoryRestorer(nullptr);
  SetTheoryFrequency(nullptr);
  SetTheoricDataPointsHook(nullptr);
}
