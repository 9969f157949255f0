// The volume fit on planes of known Gaussians: one peak, overlapping peaks, regions kept apart
// or merged, the start rules, negative peaks, integral boxes, and a real HSQC.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/peaks.h"
#include "crosspeaks/cpregion.h"
#include "import/detect.h"
#include "tests/crosspeaks/cpmfixture.h"

using namespace cpmfixture;

namespace {

// A plane document under the manager, its experiment, and peaks placed at known positions.
struct FitBench {
  // The caller's scope has to exist before the bench, which makes its manager inside it.
  ManagerScope& scope;
  TempDir dir;
  std::unique_ptr<NMRdocument> doc;
  ManagedExperiment* e = nullptr;

  explicit FitBench(ManagerScope& s) : scope(s) {
    doc = PlaneDocument(dir.file("d.vosk"));
    EXPECT_EQ(NewCrossPeaksManager(std::nullopt), 1);
    e = &Manage(*doc);
  }
  Spectrum& spectrum() { return *doc->spectrum; }
  const NMRFrame& fx() { return spectrum().frame[1]; }
  const NMRFrame& fy() { return spectrum().frame[2]; }
  // Points per Hz: the range in ppm times MHz is the width of the axis in Hz. Sigmas are kept in
  // Hz, so 20 Hz at 0.2 points per Hz is 4 points.
  double ux() { return fx().pts / (double(fx().range) * fx().MHz); }
  double uy() { return fy().pts / (double(fy().range) * fy().MHz); }
  // A peak at index-scale position (x, y).
  CrossPeak& Peak(double x, double y) {
    const float ppm[2] = {PpmAt(fx(), x), PpmAt(fy(), y)};
    AddNewAssignment(*e, nullptr, ppm);
    // The list holds pointers, so this reference stays valid when later peaks make the list grow.
    return *e->crossPeaks.back();
  }
  std::vector<CrossPeak*> All() {
    std::vector<CrossPeak*> out;
    for (auto& p : e->crossPeaks) out.push_back(p.get());
    return out;
  }
  // Volume in the plane's units (points^2 x intensity) of a fitted peak.
  double Volume(const CrossPeak& p) { return p.entry[0].volume * ux() * uy(); }
  double CentreX(const CrossPeak& p) { return PpmToIndex(fx(), p.entry[0].ppm); }
  double CentreY(const CrossPeak& p) { return PpmToIndex(fy(), p.entry[1].ppm); }
  double WidthX(const CrossPeak& p) { return p.entry[0].sigma * ux(); }
  double WidthY(const CrossPeak& p) { return p.entry[1].sigma * uy(); }
};

// The integral of exp(-(x/wx)^2 - (y/wy)^2) is pi * wx * wy, so a width is the distance at which
// the peak falls to 1/e, not a standard deviation. With V = 1.0e6 and both widths 2 the height is
// about 79577. A negative V gives a negative height.
double Height(const Gaussian& g) { return g.V / (std::numbers::pi * g.wx * g.wy); }

}  // namespace

TEST(CPMFit, OnePeakComesBackWithItsVolumeCentreAndWidths) {
  ManagerScope scope;
  FitBench bench(scope);
  const Gaussian g{100.3, 60.72, 2.5, 2.2, 1.0e6};
  AddGaussian(bench.spectrum(), g);
  CrossPeak& p = bench.Peak(100.6, 60.7);  // a little off, within the position tolerances
  // 0.1 ppm of tolerance is a whole point vertically; the default 0.01 ppm (a tenth of a point)
  // is narrower than the first step, which holds the vertical centre at its start.
  gCPM->options[kFitYTolerance] = 100;
  // At one percent of the height the mask reaches about 2.15 widths from the centre, here some 5.4
  // points horizontally, enough to fix the widths as well as the volume.
  ASSERT_EQ(FitCrossPeakVolumes(*bench.e, bench.All(), 0.01f * Height(g)), 1);
  EXPECT_NEAR(bench.Volume(p), g.V, 0.005 * g.V);
  EXPECT_NEAR(bench.CentreX(p), g.x0, 0.02);
  EXPECT_NEAR(bench.CentreY(p), g.y0, 0.02);
  EXPECT_NEAR(bench.WidthX(p), g.wx, 0.01 * g.wx);
  EXPECT_NEAR(bench.WidthY(p), g.wy, 0.01 * g.wy);
  EXPECT_EQ(p.entry[0].volume, p.entry[1].volume);
  // The resonance has this single entry, so its average must move to the fitted centre together
  // with the peak.
  EXPECT_NEAR(p.entry[0].resonance->ppm, p.entry[0].ppm, 1e-6) << "the resonance follows";
  EXPECT_TRUE(gCPM->edited);
  EXPECT_EQ(bench.e->modelSize, 0);
}

TEST(CPMFit, OverlappingPeaksAreFittedTogether) {
  struct Case {
    const char* name;
    std::vector<Gaussian> peaks;
  };
  // The first two centres are 3.7 points apart horizontally with widths of 2.2 and 2.6, so each
  // peak adds to the other's points. Fitted one by one, they would count part of the neighbour's
  // volume.
  const Case cases[] = {
      {"two", {{100.4, 60.5, 2.2, 2.0, 1.0e6}, {104.1, 61.5, 2.6, 2.3, 6.0e5}}},
      {"three", {{100.4, 60.5, 2.2, 2.0, 1.0e6}, {104.1, 61.5, 2.6, 2.3, 6.0e5}, {101.0, 64.2, 2.0, 2.4, 8.0e5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerScope scope;
    FitBench bench(scope);
    for (const Gaussian& g : c.peaks) AddGaussian(bench.spectrum(), g);
    // The starts are off horizontally but exact vertically, because the default vertical tolerance
    // is a tenth of a point and would hold a wrong start in place.
    for (const Gaussian& g : c.peaks) bench.Peak(g.x0 + 0.2, g.y0);
    // The second Gaussian is the lowest in both cases, so a threshold taken from it leaves a mask
    // around the others too.
    ASSERT_EQ(FitCrossPeakVolumes(*bench.e, bench.All(), 0.01f * Height(c.peaks[1])), 1);
    for (size_t i = 0; i < c.peaks.size(); ++i)
      EXPECT_NEAR(bench.Volume(*bench.e->crossPeaks[i]), c.peaks[i].V, 0.01 * c.peaks[i].V) << "peak " << i;
  }
}

TEST(CPMFit, MasksThatShareNoPointAreFittedApart) {
  ManagerScope scope;
  FitBench bench(scope);
  // At two percent of the height a mask has a radius of about 4 points. The centres are 7 points
  // apart on each axis, so the boxes overlap, but 9.9 apart on the diagonal, more than two radii.
  // The overlap test must therefore look at the masks and not at the boxes.
  const Gaussian a{50.5, 50.5, 2.0, 2.0, 1.0e6}, b{57.5, 57.5, 2.0, 2.0, 1.0e6};
  AddGaussian(bench.spectrum(), a);
  AddGaussian(bench.spectrum(), b);
  CrossPeak& pa = bench.Peak(a.x0, a.y0);
  CrossPeak& pb = bench.Peak(b.x0, b.y0);
  const float threshold = 0.02f * Height(a);
  CPRegionList regions;
  regions.push_back(CPRegionMake(pa, nullptr, bench.spectrum(), false, threshold));
  regions.push_back(CPRegionMake(pb, nullptr, bench.spectrum(), false, threshold));
  ASSERT_TRUE(regions[0] && regions[1]);
  EXPECT_GT(regions[0]->xmax, regions[1]->xmin) << "the boxes overlap";
  EXPECT_GT(regions[0]->ymax, regions[1]->ymin);
  EXPECT_EQ(CPRegionOverlap(*regions[0], *regions[1]), 0);
  // Returns the number of groups left after merging. That number goes to BiDeconvolution, which
  // fits the groups one after the other.
  ASSERT_EQ(MergeNearRegions(regions), 2);
  BiDeconvolution(regions, 2, bench.spectrum(), gCPM->options);
  EXPECT_NEAR(bench.Volume(pa), a.V, 0.01 * a.V);
  EXPECT_NEAR(bench.Volume(pb), b.V, 0.01 * b.V);
}

TEST(CPMFit, TenTouchingPeaksMergeAndElevenAreRefused) {
  for (int n : {10, 11}) {
    SCOPED_TRACE(n);
    ManagerScope scope;
    FitBench bench(scope);
    // Neighbours are 4 points apart and their masks reach about 4.3 points, so each touches the
    // next. The first and the last of ten are 36 points apart and still end in one region, as
    // merging follows the chain.
    for (int i = 0; i < n; ++i) {
      AddGaussian(bench.spectrum(), {20.5 + 4 * i, 60.5, 2.0, 2.0, 1.0e6});
      bench.Peak(20.5 + 4 * i, 60.5);
    }
    const float threshold = 0.01f * Height({0, 0, 2.0, 2.0, 1.0e6});
    CPRegionList regions;
    for (CrossPeak* p : bench.All()) regions.push_back(CPRegionMake(*p, nullptr, bench.spectrum(), false, threshold));
    const int merged = MergeNearRegions(regions);
    if (n == 10) {
      EXPECT_EQ(merged, 1);
      EXPECT_EQ(regions[0]->count, 10);
      EXPECT_TRUE(scope.services().alerts.empty());
      continue;
    }
    // The result 0 stands for a refusal, so a caller has to stop there and not fit the list.
    EXPECT_EQ(merged, 0);
    ASSERT_EQ(scope.services().alerts.size(), 1u);
    EXPECT_EQ(scope.services().alerts[0].title, "Too Many Overlapping Peaks");
    EXPECT_EQ(scope.services().alerts[0].message, "Set the threshold higher.");
    // The whole action: refused, nothing changes.
    const float first = bench.e->crossPeaks[0]->entry[0].ppm;
    // Adding the peaks may have set the mark; clearing it here makes the last check speak for the
    // refused fit alone.
    gCPM->edited = false;
    EXPECT_EQ(FitCrossPeakVolumes(*bench.e, bench.All(), threshold), 0);
    EXPECT_EQ(bench.e->crossPeaks[0]->entry[0].ppm, first);
    for (auto& p : bench.e->crossPeaks) EXPECT_EQ(p->entry[0].volume, 0);
    EXPECT_FALSE(gCPM->edited);
  }
}

TEST(CPMFit, StartRules) {
  // With a single evaluation the search ends at once and its best point is the start itself
  // (the first vertices all move away from it).
  ManagerScope scope;
  FitBench bench(scope);
  const Gaussian g{100.5, 60.5, 2.5, 2.5, 1.0e6};
  AddGaussian(bench.spectrum(), g);
  CrossPeak& stored = bench.Peak(100.5, 60.5);
  for (CPEntry& e : stored.entry) e.volume = 900.0f;
  stored.entry[0].sigma = 20.0f;  // four points each way; afresh would be two
  stored.entry[1].sigma = 50.0f;
  // A horizontal width of 0.05 Hz is a hundredth of a point and no use as a start. The vertical
  // one would be fine, but the two are replaced together: it too restarts at two points, 25 Hz
  // instead of 50.
  CrossPeak& narrow = bench.Peak(100.5, 60.5);
  for (CPEntry& e : narrow.entry) e.volume = 900.0f;
  narrow.entry[0].sigma = 0.05f;
  narrow.entry[1].sigma = 50.0f;
  CrossPeak& empty = bench.Peak(30.5, 20.5);  // on zero data: no start volume
  for (CrossPeak* p : {&stored, &narrow, &empty}) {
    // A region of its own for each peak, handed straight to the fit. The first two share a
    // position and would be merged into one by the full action.
    CPRegionList regions;
    regions.push_back(CPRegionMake(*p, nullptr, bench.spectrum(), false, -1.0f));  // the mask holds every point
    gCPM->options[kFitIterations] = 0;  // clamped to one
    BiDeconvolution(regions, 1, bench.spectrum(), gCPM->options);
  }
  // The best of the first few points lies within a step (0.5 point of width) of the start.
  EXPECT_NEAR(stored.entry[0].sigma, 20.0f, 0.5 / bench.ux()) << "started from the stored widths";
  EXPECT_NEAR(stored.entry[1].sigma, 50.0f, 0.5 / bench.uy());
  // The first step may change the volume too, so a factor of four either way is allowed. A start
  // computed from the data would be far outside it.
  EXPECT_GE(stored.entry[0].volume, 900.0f / 4);
  EXPECT_LE(stored.entry[0].volume, 900.0f * 4);
  EXPECT_NEAR(narrow.entry[0].sigma, 2 / bench.ux(), 0.5 / bench.ux()) << "started afresh: two points";
  EXPECT_NEAR(narrow.entry[1].sigma, 2 / bench.uy(), 0.5 / bench.uy());
  // The same relation as in Height, solved for the volume, with the fresh widths of two points
  // turned into Hz.
  const double fresh = Height(g) * std::numbers::pi * (2 / bench.ux()) * (2 / bench.uy());
  EXPECT_NEAR(narrow.entry[0].volume, fresh, 0.25 * fresh);
  EXPECT_EQ(empty.entry[0].volume, 0) << "no start volume: unchanged";
  EXPECT_EQ(empty.entry[0].sigma, 0);
}

TEST(CPMFit, ANegativePeakKeepsANegativeVolume) {
  ManagerScope scope;
  FitBench bench(scope);
  const Gaussian g{80.3, 40.5, 2.4, 2.1, -2.0e6};
  AddGaussian(bench.spectrum(), g);
  CrossPeak& p = bench.Peak(80.5, 40.5);
  // The threshold is a positive size for peaks of both signs, so the negative height has to lose
  // its sign first.
  ASSERT_EQ(FitCrossPeakVolumes(*bench.e, bench.All(), 0.01f * std::fabs(Height(g))), 1);
  EXPECT_LT(p.entry[0].volume, 0);
  EXPECT_NEAR(bench.Volume(p), g.V, 0.01 * std::fabs(g.V));
  EXPECT_NEAR(bench.WidthX(p), g.wx, 0.02 * g.wx);
}

TEST(CPMFit, AnIntegralRegionGivesTheBox) {
  ManagerScope scope;
  FitBench bench(scope);
  const Gaussian g{100.5, 60.5, 2.0, 2.0, 1.0e6};
  AddGaussian(bench.spectrum(), g);
  CrossPeak& p = bench.Peak(100.5, 60.5);
  IntegralRegion region;
  // Ppm falls as the index rises, so the high end of the region is the low index: 92 belongs to
  // xHigh and 110 to xLow.
  region.xHigh = PpmAt(bench.fx(), 92.0), region.xLow = PpmAt(bench.fx(), 110.0);
  region.yHigh = PpmAt(bench.fy(), 52.0), region.yLow = PpmAt(bench.fy(), 70.0);
  IntegralList integrals{region};
  const float threshold = 0.05f * Height(g);
  // With 1 the box is used and the mask takes the points of the peak's sign, as if the threshold
  // were 0; with 2 the box is used but the given threshold still applies.
  for (int useic : {1, 2}) {
    SCOPED_TRACE(useic);
    std::unique_ptr<CPRegion> r = CPRegionMake(p, &integrals, bench.spectrum(), useic == 1, threshold);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->xmin, ValidIndex(bench.fx(), region.xHigh));
    // The upper bounds are exclusive: one is added so that the point at the low ppm edge is still
    // inside.
    EXPECT_EQ(r->xmax, ValidIndex(bench.fx(), region.xLow) + 1);
    EXPECT_EQ(r->ymin, ValidIndex(bench.fy(), region.yHigh));
    EXPECT_EQ(r->ymax, ValidIndex(bench.fy(), region.yLow) + 1);
    size_t above = 0, total = 0;
    for (int32_t j = r->ymin; j < r->ymax; ++j)
      for (int32_t i = r->xmin; i < r->xmax; ++i, ++total)
        above += bench.spectrum().Rdata[static_cast<size_t>(j) * bench.fx().pts + i] > (useic == 1 ? 0 : threshold);
    EXPECT_EQ(static_cast<size_t>(std::count(r->mask.begin(), r->mask.end(), 1)), above);
    if (useic == 1) EXPECT_GT(above, total / 2) << "the tails are in";
    // Through the action, with the document's regions.
    bench.doc->integrals = integrals;
    gCPM->options[kFitUseIntegrals] = useic;
    // Clears the result of the round before, so a fit that did nothing in the second round could
    // not pass on the old volume.
    for (CPEntry& e : p.entry) e.volume = 0;
    ASSERT_EQ(FitCrossPeakVolumes(*bench.e, {&p}, threshold), 1);
    EXPECT_NEAR(bench.Volume(p), g.V, 0.01 * g.V);
  }
}

TEST(CPMFit, OptionsOutOfRangeAreClampedAndAnEmptyMaskChangesNothing) {
  ManagerScope scope;
  FitBench bench(scope);
  const Gaussian g{100.5, 60.5, 2.0, 2.0, 1.0e6};
  AddGaussian(bench.spectrum(), g);
  CrossPeak& p = bench.Peak(100.5, 60.5);
  // Handed over directly, so the manager's own options keep their defaults for the second half of
  // the test.
  const int32_t options[kFittingOptions] = {10, 150, 2, 10, 150, 2, -5, 0, 0};  // min > max, no budget
  CPRegionList regions;
  regions.push_back(CPRegionMake(p, nullptr, bench.spectrum(), false, 0.01f * Height(g)));
  BiDeconvolution(regions, 1, bench.spectrum(), options);
  EXPECT_TRUE(std::isfinite(p.entry[0].volume) && p.entry[0].volume > 0);
  // The width limits were given the wrong way round, 150 as the smallest and 2 as the largest. The
  // result has to lie between the two whichever comes first; the constant turns a width at half
  // height into a sigma.
  EXPECT_GE(p.entry[0].sigma, 2 * kHalfHeightToSigma - 1e-3);
  EXPECT_LE(p.entry[0].sigma, 150 * kHalfHeightToSigma + 1e-3);

  // Above every point: no mask, the peak stays.
  CrossPeak& q = bench.Peak(100.5, 60.5);
  regions.clear();
  // A region is still returned here, but with an empty mask. The fit must skip it and not divide
  // by a count or a sum of zero.
  regions.push_back(CPRegionMake(q, nullptr, bench.spectrum(), false, 10 * Height(g)));
  EXPECT_EQ(std::count(regions[0]->mask.begin(), regions[0]->mask.end(), 1), 0);
  BiDeconvolution(regions, 1, bench.spectrum(), gCPM->options);
  EXPECT_EQ(q.entry[0].volume, 0);
  EXPECT_EQ(q.entry[0].ppm, PpmAt(bench.fx(), 100.5));
}

TEST(CPMFit, PeaksOfARealHSQCFitSanely) {
  REQUIRE_SHARED_DATA("bruker/hsqc_edited/3");
  ManagerScope scope;
  FactoryPreferences prefs;
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath("bruker/hsqc_edited/3");
  FillDossier(dossier);
  XFileResult read = ReadXFile(&dossier, true);
  ASSERT_TRUE(read.fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(read.fid), false);
  ASSERT_TRUE(doc);
  Spectrum& s = *doc->spectrum;
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  // In a real data set the horizontal axis need not be dimension 1, so the frames are found
  // through the spectrum's own indices.
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  const size_t nx = static_cast<size_t>(fx.pts);

  // The strongest peaks of both signs, picked as the peak-picking command picks them.
  float largest = 0;
  for (float v : s.Rdata) largest = std::max(largest, std::fabs(v));
  PeakPicking2DOptions options;
  // A tenth of the largest value picks the strong peaks, and an upper limit of ten times that
  // value excludes nothing.
  options.threshold = 0.1f * largest;
  options.upper = 10 * largest;
  options.negative = true;
  IntegralRegion box;
  box.xHigh = fx.start + fx.range, box.xLow = fx.start, box.yHigh = fy.start + fy.range, box.yLow = fy.start;
  PickedPeaks picked;
  AugmentedList(picked, s, box, options);
  ASSERT_GT(picked.count(), 2u);
  for (size_t i = 0; i < picked.count() && i < 20; ++i) {
    const float ppm[2] = {picked.peak(i)[0], picked.peak(i)[1]};
    AddNewAssignment(e, nullptr, ppm);
  }
  std::vector<CrossPeak*> peaks;
  std::vector<float> signs;
  for (auto& p : e.crossPeaks) {
    peaks.push_back(p.get());
    // Read before the fit, which moves the shifts. The data lie row by row, so the vertical index
    // is multiplied by the row length.
    signs.push_back(s.Rdata[static_cast<size_t>(ValidIndex(fy, p->entry[1].ppm)) * nx + ValidIndex(fx, p->entry[0].ppm)]);
  }
  // Half of the picking threshold, so the picked points themselves lie inside their masks.
  const int fitted = FitCrossPeakVolumes(e, peaks, 0.05f * largest);
  if (!fitted) {
    ASSERT_EQ(scope.services().alerts.size(), 1u) << "refused only for too many overlapping peaks";
    GTEST_SKIP() << "the picked peaks overlap too much at this threshold";
  }
  const int32_t* o = gCPM->options;
  for (size_t i = 0; i < peaks.size(); ++i) {
    const CrossPeak& p = *peaks[i];
    SCOPED_TRACE(i);
    ASSERT_TRUE(std::isfinite(p.entry[0].volume) && std::isfinite(p.entry[0].sigma) && std::isfinite(p.entry[1].sigma));
    if (p.entry[0].volume == 0) continue;  // left alone
    EXPECT_EQ(p.entry[0].volume > 0, signs[i] > 0);
    // The small factor leaves room for float rounding when a width ends exactly at its limit.
    EXPECT_GE(p.entry[0].sigma, o[kFitXMinWidth] * kHalfHeightToSigma * 0.999);
    EXPECT_LE(p.entry[0].sigma, o[kFitXMaxWidth] * kHalfHeightToSigma * 1.001);
    EXPECT_GE(p.entry[1].sigma, o[kFitYMinWidth] * kHalfHeightToSigma * 0.999);
    EXPECT_LE(p.entry[1].sigma, o[kFitYMaxWidth] * kHalfHeightToSigma * 1.001);
  }
}

TEST(CPMFit, AGaussianAddedToAnEmptyPartOfARealPlaneComesBack) {
  REQUIRE_SHARED_DATA("bruker/hsqc_edited/3");
  ManagerScope scope;
  FactoryPreferences prefs;
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath("bruker/hsqc_edited/3");
  FillDossier(dossier);
  XFileResult read = ReadXFile(&dossier, true);
  ASSERT_TRUE(read.fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(read.fid), false);
  ASSERT_TRUE(doc);
  Spectrum& s = *doc->spectrum;
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  const int nx = fx.pts, ny = fy.pts;
  // The quietest 24 x 24 block of the plane.
  float largest = 0;
  for (float v : s.Rdata) largest = std::max(largest, std::fabs(v));
  int bx = 0, by = 0;
  double quietest = INFINITY;
  // Blocks move by half their size and are judged by their largest absolute value, so one sharp
  // peak is enough to rule a block out. On a tie the first block stays.
  for (int y = 0; y + 24 <= ny; y += 12)
    for (int x = 0; x + 24 <= nx; x += 12) {
      double m = 0;
      for (int j = y; j < y + 24; ++j)
        for (int i = x; i < x + 24; ++i) m = std::max<double>(m, std::fabs(s.Rdata[static_cast<size_t>(j) * nx + i]));
      if (m < quietest) quietest = m, bx = x, by = y;
    }
  // The volume follows from the wanted height, half of the largest value, by the inverse of
  // Height. The centre is about 12 points from the block's edges, more than five widths.
  const Gaussian g{bx + 12.3, by + 12.5, 2.2, 2.0, 0.5 * largest * std::numbers::pi * 2.2 * 2.0};
  AddGaussian(s, g);
  const float ppm[2] = {PpmAt(fx, g.x0 + 0.2), PpmAt(fy, g.y0)};
  AddNewAssignment(e, nullptr, ppm);
  CrossPeak& p = *e.crossPeaks.back();
  // The threshold is a tenth of this peak's height, so the mask reaches about 1.5 widths or 3.3
  // points and stays well inside the quiet block.
  ASSERT_EQ(FitCrossPeakVolumes(e, {&p}, 0.05f * largest), 1);
  const double ux = fx.pts / (double(fx.range) * fx.MHz), uy = fy.pts / (double(fy.range) * fy.MHz);
  EXPECT_NEAR(p.entry[0].volume * ux * uy, g.V, 0.02 * g.V);
}
