// Page composition: a 1000 x 1000 point page of a 2048 x 2048 contour map (16 levels) with scales
// and grid, 200 peak labels, a row trace and ten notes, composed as the document's own view and
// as a printed page into a 1000 x 1000 image, and as the PDF copy of the page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecomposition.h"
#include "platform/pagedoutput.h"
#include "platform/qt/qtdrawcontext.h"

namespace {

constexpr int kN = 2048;

// Noise of unit deviation with 300 peaks of heights 10 to 2000, a few of them negative; the
// peak list holds 200 of them.
void FillPlane(std::vector<float>& p, PickedPeaks& peaks, const NMRFrame& f) {
  p.assign(static_cast<size_t>(kN) * kN, 0.f);
  std::mt19937 rng(11);
  std::normal_distribution<float> noise(0, 1);
  for (float& v : p) v = noise(rng);
  std::uniform_real_distribution<double> where(20, kN - 20), width(1.5, 6), height(1, 3.3);
  peaks.perPeak = 2;
  for (int k = 0; k < 300; ++k) {
    double cx = where(rng), cy = where(rng), w = width(rng), h = std::pow(10, height(rng)) * (k % 10 == 0 ? -1 : 1);
    int r = static_cast<int>(4 * w);
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
      for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x)
        p[static_cast<size_t>(y) * kN + x] +=
            static_cast<float>(h * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * w * w)));
    if (k < 200) {
      peaks.values.push_back(static_cast<float>(IndexToPpm(f, static_cast<int64_t>(cx))));
      peaks.values.push_back(static_cast<float>(IndexToPpm(f, static_cast<int64_t>(cy))));
    }
  }
}

std::unique_ptr<NMRdocument> ContourPage() {
  std::vector<float> plane;
  PickedPeaks peaks;
  const NMRFrame axis{kN, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};  // both dimensions alike
  FillPlane(plane, peaks, axis);
  auto doc = BenchMapDocument(std::move(plane), kN, 1000, 1000);
  doc->peaks = std::move(peaks);
  Layout& L = doc->page->layouts.front();
  L.mode |= kModeGrid | kModeFrequencies | kModeNotes;
  L.threshold = 6;
  L.ratio = 1.4f;
  L.ContourLev[0] = 16;
  L.ContourLev[1] = 0;
  L.hproj = 0;
  doc->yMarks = {5.3};
  for (int k = 0; k < 10; ++k) {
    Note* n = ProgrammaticNote(*doc, NoteBytes{'N', 'o', 't', 'e', ' ', static_cast<uint8_t>('0' + k)});
    if (n) n->rect = {static_cast<int16_t>(40 + 60 * k), 100, static_cast<int16_t>(52 + 60 * k), 160};
  }
  return doc;
}

NMRdocument& Page() {
  static std::unique_ptr<NMRdocument> doc = ContourPage();
  return *doc;
}

void Compose(benchmark::State& state, uint16_t flags) {
  EnsureBenchApp();
  NMRdocument& doc = Page();
  doc.flags = flags;
  for (auto _ : state) {
    auto image = RenderImage(1000, 1000, 1, [&](DrawContext& ctx) { DrawInContext(doc, ctx, 0); });
    benchmark::DoNotOptimize(image);
  }
  doc.flags = 0;
}

void BM_ContourPageOwnView(benchmark::State& state) { Compose(state, 0); }
BENCHMARK(BM_ContourPageOwnView)->Unit(benchmark::kMillisecond);

void BM_ContourPagePrinted(benchmark::State& state) { Compose(state, kDocPrinting); }
BENCHMARK(BM_ContourPagePrinted)->Unit(benchmark::kMillisecond);

void BM_ContourPagePdfCopy(benchmark::State& state) {
  EnsureBenchApp();
  NMRdocument& doc = Page();
  PDFMaker previous =
      InstallPDFMaker([](double w, double h, int n, const PageDrawer& draw) { return RenderPDF(w, h, n, draw); });
  size_t bytes = 0;
  for (auto _ : state) bytes = PageAsPDF(doc).size();
  state.counters["bytes"] = static_cast<double>(bytes);
  InstallPDFMaker(std::move(previous));
}
BENCHMARK(BM_ContourPagePdfCopy)->Unit(benchmark::kMillisecond);

}  // namespace
