// The document view (NMRView, 1200 x 900 points offscreen) showing a 2048 x 2048 contour map:
// one mouse move of a rubber band (the selection moved, the overlay drawn at once over the page
// blitted from its cache), one move of the cross-hair tool (the cursor, the cross-hair and its
// read-out, the overlay drawn), and the page repainted from the cache.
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
#include "document/tools.h"
#include "shell/nmrview.h"

namespace {
const bool kAppMade = [] {
  static int argc = 1;
  static char name[] = "vosk_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!QApplication::instance()) new QApplication(argc, argv);
  return true;
}();

constexpr int kN = 2048;

std::unique_ptr<NMRdocument> ContourMap() {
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
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0, 1);
  for (float& v : s.Rdata) v = noise(rng);
  std::uniform_real_distribution<double> where(20, kN - 20);
  for (int k = 0; k < 200; ++k) {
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

struct View {
  std::unique_ptr<NMRdocument> doc = ContourMap();
  NMRView view{doc.get()};
  View() {
    view.resize(1200, 900);
    view.show();
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    view.drawNow(1);
    doc->xMarks = {5};
    doc->selection = {8, 8, 8, 8};
  }
};

View& TheView() {
  static View v;
  return v;
}

void BM_ViewRubberBandMove(benchmark::State& state) {
  View& v = TheView();
  v.doc->overlayMode = 0;
  v.doc->selectionState = 1;
  gTool = kToolZoom;
  int k = 0;
  for (auto _ : state) {
    const float corner = 7.5f - 0.001f * static_cast<float>(k++ % 4000);
    v.doc->selection.right = corner;
    v.doc->selection.top = corner;
    v.view.drawNow(2);  // what the rubber band asks after each move
  }
  v.doc->selectionState = 0;
  state.counters["page renders"] = v.view.pageRenders();
}
BENCHMARK(BM_ViewRubberBandMove)->Unit(benchmark::kMillisecond);

void BM_ViewCrossHairMove(benchmark::State& state) {
  View& v = TheView();
  v.doc->selectionState = 0;
  gTool = kToolCrossHair;
  int k = 0;
  for (auto _ : state) {
    const double x = 100 + (k % 900), y = 100 + (k % 600);
    ++k;
    v.view.mouseMoved({x, y}, 0);
    v.view.drawNow(2);
  }
  gTool = kToolArrow;
  state.counters["page renders"] = v.view.pageRenders();
}
BENCHMARK(BM_ViewCrossHairMove)->Unit(benchmark::kMillisecond);

void BM_ViewRepaintFromCache(benchmark::State& state) {
  View& v = TheView();
  for (auto _ : state) v.view.repaint();
  state.counters["page renders"] = v.view.pageRenders();
}
BENCHMARK(BM_ViewRepaintFromCache)->Unit(benchmark::kMillisecond);
}  // namespace
