// The cross-peak volume fit on a 2048 x 1024 plane with noise: 100 peaks with the default
// options, 60 of them alone and 40 in overlapping pairs; the whole action, and its parts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "crosspeaks/cpregion.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

namespace {

constexpr int kNx = 2048, kNy = 1024;
// The noise has unit deviation, so this is also the signal-to-noise ratio of a lone peak. The fits
// and regions below are given 5 % of it, 50.
constexpr double kHeight = 1000;

// The shared setting of all the benchmarks here: a document with its noisy plane, registered as an
// experiment with the global cross peaks manager. The manager refers back to doc, so a Plane must
// stay where it was built.
struct Plane {
  NMRdocument doc;
  // Not owned: the experiment belongs to gCPM and lives until DisposeCPM.
  ManagedExperiment* e = nullptr;
  std::vector<std::pair<float, float>> starts;  // ppm of each peak before a fit

  Plane() {
    InstallServices(std::make_unique<RecordingServices>());
    auto s = std::make_unique<Spectrum>();
    s->Xindex = 1;
    s->Yindex = 2;
    for (auto& f : s->frame) f.pts = 1;
    s->frame[1] = NMRFrame{kNx, 10, 0, 600, {0, 0}, 0, 1, 'H', 0};
    s->frame[2] = NMRFrame{kNy, 160, 0, 150, {0, 0}, 0, 13, 'C', 0};
    s->Rdata.resize(static_cast<size_t>(kNx) * kNy);
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0, 1);
    for (float& v : s->Rdata) v = noise(random);
    // Peaks on a 10 x 10 lattice; in four rows of ten each one has a neighbour 4 points away.
    std::vector<std::pair<double, double>> centres;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) {
        const double x = 100.3 + 180 * c, y = 50.5 + 95 * r;
        // An odd column in the first four rows is placed relative to the peak just added, so the
        // first pair is (100.3, 50.5) and (104.3, 51.5). Column 0 is even, so there is always a
        // previous peak. This puts the 20 pairs in list entries 0 to 39 and the 60 single peaks in
        // 40 to 99, the ranges the benchmarks select.
        if (r < 4 && c % 2 == 1)
          centres.push_back({centres.back().first + 4, centres.back().second + 1});
        else
          centres.push_back({x, y});
      }
    for (auto [x0, y0] : centres)
      for (int j = std::max(0, int(y0) - 12); j < std::min(kNy, int(y0) + 12); ++j)
        for (int i = std::max(0, int(x0) - 12); i < std::min(kNx, int(x0) + 12); ++i) {
          // The 0.5 samples the Gaussian at the middle of a point. It falls to 1/e at 2.4 points
          // in x and 2.1 in y, so neighbours 4 points apart overlap, and the += adds their
          // signals.
          const double dx = (i + 0.5 - x0) / 2.4, dy = (j + 0.5 - y0) / 2.1;
          s->Rdata[static_cast<size_t>(j) * kNx + i] += static_cast<float>(kHeight * std::exp(-dx * dx - dy * dy));
        }
    doc.fid = std::make_unique<FID>();
    doc.fid->frame[1] = s->frame[1];
    doc.fid->frame[2] = s->frame[2];
    // Starts lie 0.2 points off the true centre in x, which leaves the fit something to correct.
    // The axes are read through s, so this must come before s is moved into the document.
    for (auto [x0, y0] : centres)
      starts.push_back({static_cast<float>(index2ppm(s->frame[1], x0 + 0.2)), static_cast<float>(index2ppm(s->frame[2], y0))});
    doc.spectrum = std::move(s);
    NewCrossPeaksManager(std::nullopt);
    auto experiment = std::make_unique<ManagedExperiment>();
    experiment->document = &doc;
    FillManagedDoc(*experiment);
    // Taken before the move; the experiment itself stays at the same address when its ownership
    // passes to the manager.
    e = experiment.get();
    gCPM->experiments.push_back(std::move(experiment));
  }
  // The destructor body runs before the members go, so the manager is gone while the document its
  // experiment points to still exists.
  ~Plane() { DisposeCPM(); }

  // Fresh unfitted peaks at the start positions, of the given range of the list.
  std::vector<CrossPeak*> Peaks(size_t from, size_t to) {
    // This ends the peaks of the previous call, so pointers returned earlier must no longer be
    // used. Resonances and names are emptied too, so that assignments do not accumulate from pass
    // to pass.
    e->crossPeaks.clear();
    for (auto& r : gCPM->resonances) r.clear();
    for (auto& n : gCPM->names) n.clear();
    std::vector<CrossPeak*> out;
    for (size_t i = from; i < to; ++i) {
      const float ppm[2] = {starts[i].first, starts[i].second};
      AddNewAssignment(*e, nullptr, ppm);
      out.push_back(e->crossPeaks.back().get());
    }
    return out;
  }
};

// Built at the first call and then shared. The callers fetch it before their timing loops, so the
// construction is not measured.
Plane& ThePlane() {
  static Plane plane;
  return plane;
}

void RunFit(benchmark::State& state, size_t from, size_t to) {
  Plane& p = ThePlane();
  for (auto _ : state) {
    // A fit changes the peaks it is given, so new ones are made untimed; otherwise later passes
    // would start from the solution.
    state.PauseTiming();
    std::vector<CrossPeak*> peaks = p.Peaks(from, to);
    state.ResumeTiming();
    benchmark::DoNotOptimize(FitCrossPeakVolumes(*p.e, peaks, static_cast<float>(0.05 * kHeight)));
  }
}

void BM_FitHundredPeaks(benchmark::State& state) { RunFit(state, 0, 100); }
// The first 40 peaks hold the 20 pairs, the last 60 are alone.
void BM_FitTwentyPairs(benchmark::State& state) { RunFit(state, 0, 40); }
void BM_FitSixtySingles(benchmark::State& state) { RunFit(state, 40, 100); }

void BM_MakeAndMergeHundredRegions(benchmark::State& state) {
  Plane& p = ThePlane();
  // One set of peaks serves all passes here, as no fit is run. The region list is rebuilt in the
  // loop, because merging works on that list.
  std::vector<CrossPeak*> peaks = p.Peaks(0, 100);
  for (auto _ : state) {
    CPRegionList regions;
    for (CrossPeak* peak : peaks)
      regions.push_back(CPRegionMake(*peak, nullptr, *p.doc.spectrum, false, static_cast<float>(0.05 * kHeight)));
    benchmark::DoNotOptimize(MergeNearRegions(regions));
  }
}

}  // namespace

BENCHMARK(BM_FitHundredPeaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitTwentyPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitSixtySingles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAndMergeHundredRegions)->Unit(benchmark::kMicrosecond);
