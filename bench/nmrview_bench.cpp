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

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "document/tools.h"
#include "shell/nmrview.h"

namespace {
const bool kAppMade = [] {
  EnsureBenchApp();
  return true;
}();

struct View {
  std::unique_ptr<NMRdocument> doc = BenchContourMap(7);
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
