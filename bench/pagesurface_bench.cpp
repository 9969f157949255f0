// The page surface of a document view, 1200 x 900 points offscreen, showing a 2048 x 2048 contour
// map: the overlay redrawn for one mouse move of a rubber band (the page blitted beneath it from
// the cached image), the page repainted from the cached image, and the cache drawn anew.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "platform/qt/pagesurface.h"

namespace {
// Widgets need a QApplication, made before any benchmark can make a plain GUI application.
const bool kAppMade = [] {
  static int argc = 1;
  static char name[] = "vosk_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(argc, argv);
  return true;
}();

constexpr int kN = 2048;

std::unique_ptr<NMRdocument> ContourDocument() {
  if (!global) SetUpPreferences();
  auto doc = std::make_unique<NMRdocument>();
  doc->plan.emplace();
  auto& s = *(doc->spectrum = std::make_unique<Spectrum>());
  s.Xindex = 1;
  s.Yindex = 2;
  s.flags = kSpecReal;
  s.frame[0].pts = 1;
  s.frame[1] = {kN, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {kN, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.color[0] = {0, 0, 0.5, 1};
  s.color[1] = {0.7, 0, 0, 1};
  s.Rdata.assign(static_cast<size_t>(kN) * kN, 0.f);
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0, 1);
  for (float& v : s.Rdata) v = noise(rng);
  std::uniform_real_distribution<double> where(20, kN - 20);
  for (int k = 0; k < 200; ++k) {  // cross peaks of height 500, 3 points wide
    const double cx = where(rng), cy = where(rng);
    for (int y = int(cy) - 12; y <= int(cy) + 12; ++y)
      for (int x = int(cx) - 12; x <= int(cx) + 12; ++x)
        s.Rdata[static_cast<size_t>(y) * kN + x] +=
            static_cast<float>(500 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 18));
  }
  doc->pageWidth = 1200;
  doc->pageHeight = 900;
  doc->pages.emplace_back();
  doc->pages.push_back(CreateGenericPage(true, 1200, 900, 2));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  doc->zoom = 1;
  FitPageToSpectrum(*doc->page, s);
  Layout& L = doc->page->layouts.front();
  L.mode = (L.mode & ~uint32_t(kPlotModeMask | kModeAutoScalePending)) | kContourMap | kModeXAxis | kModeYAxis;
  L.threshold = 6;
  L.ratio = 1.4f;
  L.ContourLev[0] = 12;
  L.ContourLev[1] = 0;
  return doc;
}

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
  std::unique_ptr<NMRdocument> doc = ContourDocument();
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
