// The overlay redrawn on a mouse move: 20 x marks and 20 y marks with their labels, the
// rubber-band selection and the cross-hair read-out over a 2D page, into a 1000 x 800 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/overlay.h"
#include "document/tool.h"
#include "platform/qt/qtdrawcontext.h"

namespace {

std::unique_ptr<NMRdocument> OverlayPage() {
  constexpr int n = 512;
  auto doc = std::make_unique<NMRdocument>();
  auto& s = *(doc->spectrum = std::make_unique<Spectrum>());
  s.Xindex = 1;
  s.Yindex = 2;
  s.flags = kSpecReal;
  s.frame[0].pts = 1;
  s.frame[1] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.Rdata.assign(static_cast<size_t>(n) * n, 1.f);
  doc->pageWidth = 1000, doc->pageHeight = 800;
  // The empty first slot puts the page at index 1, matching pageNumber.
  doc->pages.emplace_back();
  doc->pages.push_back(CreateGenericPage(true, 1000, 800, 2));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  doc->zoom = 1;
  // Takes both the page and the spectrum, so it comes after the axes are filled in and the page is
  // made.
  FitPageToSpectrum(*doc->page, s);
  for (int k = 0; k < 20; ++k) {
    // The marks run from 0.5 to 0.5 + 0.45 * 19 = 9.05 ppm, the same on both axes.
    doc->xMarks.push_back(0.5 + 0.45 * k);
    doc->yMarks.push_back(0.5 + 0.45 * k);
  }
  // NMR axes are drawn with ppm falling to the right, so left holds the larger value; bottom
  // likewise exceeds top.
  doc->selection.left = 7, doc->selection.right = 3, doc->selection.bottom = 6, doc->selection.top = 2;
  doc->selectionState = 1;
  doc->crossHair = {400, 300};
  return doc;
}

void BM_OverlayOnMouseMove(benchmark::State& state) {
  EnsureBenchApp();
  // Static, because the library may call this function several times while it settles the number
  // of iterations; the page is built once.
  static std::unique_ptr<NMRdocument> doc = OverlayPage();
  gTool = kToolCrossHair;
  for (auto _ : state) {
    auto image = RenderImage(1000, 800, 1, [&](DrawContext& ctx) { DrawOverlay(*doc, ctx); });
    benchmark::DoNotOptimize(image);
  }
  // gTool outlives this benchmark, so the arrow is put back for whatever runs next.
  gTool = kToolArrow;
  state.counters["marks"] = static_cast<double>(doc->xMarks.size() + doc->yMarks.size());
}
BENCHMARK(BM_OverlayOnMouseMove)->Unit(benchmark::kMillisecond);

}  // namespace
