// The page surface of a document view, 1200 x 900 points offscreen, showing a 2048 x 2048 contour
// map: the overlay redrawn for one mouse move of a rubber band (the page blitted beneath it from
// the cached image), the page repainted from the cached image, and the cache drawn anew.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "platform/qt/pagesurface.h"

namespace {
// Widgets need a QApplication, made before any benchmark can make a plain GUI application.
const bool kAppMade = [] {
  EnsureBenchApp();
  return true;
}();

// The overlay of a rubber band: marks and the selection rectangle.
void DrawBand(NMRdocument& doc, DrawContext& ctx) {
  const Layout& L = doc.page->layouts.front();
  ctx.setStrokeColor({0, 0, 1, 1});
  for (double v : doc.xMarks) ctx.strokeLine(PpmToDocX(L, v), L.box.y, PpmToDocX(L, v), L.box.y + L.box.height);
  const double x1 = PpmToDocX(L, doc.selection.left), x2 = PpmToDocX(L, doc.selection.right);
  const double y1 = PpmToDocY(L, doc.selection.bottom), y2 = PpmToDocY(L, doc.selection.top);
  ctx.setFillColor({0.5, 0.5, 0.5, 0.33});
  ctx.fillRect({std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)});
}

struct Surface {
  std::unique_ptr<NMRdocument> doc = BenchContourMap(5);
  PageSurface surface;
  Surface() {
    surface.resize(1200, 900);
    surface.setPagePainter([this](DrawContext& ctx, double, double) { DrawInContext(*doc, ctx, 0); });
    surface.setOverlayPainter([this](DrawContext& ctx, double, double) { DrawBand(*doc, ctx); });
    surface.show();
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    surface.drawNow(1);
    doc->xMarks = {5};
    doc->selection = {8, 8, 8, 8};
    doc->selectionState = 1;
  }
};

Surface& TheSurface() {
  static Surface s;
  return s;
}

void BM_OverlayRedrawPerMouseMove(benchmark::State& state) {
  Surface& s = TheSurface();
  int k = 0;
  for (auto _ : state) {
    const float corner = 7.5f - 0.001f * static_cast<float>(k++ % 4000);
    s.doc->selection.right = corner;
    s.doc->selection.top = corner;
    s.surface.drawNow(2);
  }
  state.counters["page renders"] = s.surface.pageRenders();
}
BENCHMARK(BM_OverlayRedrawPerMouseMove)->Unit(benchmark::kMillisecond);

void BM_PageRepaintFromCache(benchmark::State& state) {
  Surface& s = TheSurface();
  for (auto _ : state) s.surface.repaint();
  state.counters["page renders"] = s.surface.pageRenders();
}
BENCHMARK(BM_PageRepaintFromCache)->Unit(benchmark::kMillisecond);

void BM_PageCacheDrawnAnew(benchmark::State& state) {
  Surface& s = TheSurface();
  for (auto _ : state) s.surface.drawNow(1);
}
BENCHMARK(BM_PageCacheDrawnAnew)->Unit(benchmark::kMillisecond);
}  // namespace
