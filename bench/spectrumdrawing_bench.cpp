// Spectrum drawing: a contour map of a 2048 x 2048 plane at 16 levels, and a 256K-point trace
// into a 1000-point-wide box; path building alone, and rendered into an image through QPainter.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/benchsupport.h"
#include "document/spectrumdrawing.h"
#include "platform/qt/qtdrawcontext.h"

namespace {

// Noise of unit deviation with 300 peaks of heights 10 to 2000, a few of them negative.
const std::vector<float>& Plane2048() {
  // Built on the first call and then shared by both contour benchmarks, which fetch it before
  // their timed loops. The fixed seed keeps the plane the same from run to run with one standard
  // library.
  static std::vector<float> plane = [] {
    const int n = 2048;
    std::vector<float> p(static_cast<size_t>(n) * n);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0, 1);
    for (float& v : p) v = noise(rng);
    std::uniform_real_distribution<double> where(20, n - 20), width(1.5, 6), height(1, 3.3);
    for (int k = 0; k < 300; ++k) {
      // The height is drawn as an exponent, so small peaks are as common as large ones: 10^1 = 10
      // up to 10^3.3, about 1995. Every tenth peak is negative, 30 in all. The order of the draws
      // matters, since they share one generator and a swap would change the whole plane.
      double cx = where(rng), cy = where(rng), w = width(rng), h = std::pow(10, height(rng)) * (k % 10 == 0 ? -1 : 1);
      int r = static_cast<int>(4 * w);
      for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
        for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x)
          p[static_cast<size_t>(y) * n + x] +=
              static_cast<float>(h * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * w * w)));
    }
    return p;
  }();
  return plane;
}

Layout ContourLayout() {
  Layout l;
  l.threshold = 6;  // six times the noise
  l.ratio = 1.4f;
  l.ContourLev[0] = 16;
  l.ContourLev[1] = 0;
  return l;
}

// The plane drawn into a 1000 x 1000 point box.
const AffineTransform kPlaneToBox = AffineTransform::Scale(1000.0 / 2048, 1000.0 / 2048);

void BM_SlowContours2048(benchmark::State& state) {
  const auto& plane = Plane2048();
  const Layout layout = ContourLayout();
  size_t elements = 0;
  for (auto _ : state) {
    auto path = SlowContours(plane.data(), 0, 2048, 2048, 2048, layout, kPlaneToBox);
    // The path can be null, which counts as no elements.
    elements = path ? path->elementCount() : 0;
    benchmark::DoNotOptimize(path);
  }
  // Every pass draws the same plane, so the last count stands for all. A different number between
  // two builds means that the contours themselves changed, not just their speed.
  state.counters["elements"] = static_cast<double>(elements);
}

void BM_ContourMap2048Rendered(benchmark::State& state) {
  EnsureBenchApp();
  const auto& plane = Plane2048();
  const Layout layout = ContourLayout();
  for (auto _ : state) {
    // The contours are built inside the drawing callback, so this time includes path building and
    // the creation of the image. Set against BM_SlowContours2048, it shows what the rendering
    // adds.
    auto image = RenderImage(1000, 1000, 1, [&](DrawContext& ctx) {
      ctx.setLineWidth(0.5);
      ColorPath(ctx, SlowContours(plane.data(), 0, 2048, 2048, 2048, layout, kPlaneToBox), {0, 0, 0.3, 1});
    });
    benchmark::DoNotOptimize(image);
  }
}

const std::vector<float>& Trace256K() {
  static std::vector<float> trace = [] {
    std::vector<float> t(262144);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 1);
    for (size_t i = 0; i < t.size(); ++i) {
      // One Lorentzian of height 5000 in the middle of the trace, at half height 40 points from
      // its centre, over noise of unit deviation.
      double d = (static_cast<double>(i) - 131072) / 40;
      t[i] = noise(rng) + static_cast<float>(5000 / (1 + d * d));
    }
    return t;
  }();
  return trace;
}

void BM_Trace256KPath(benchmark::State& state) {
  const auto& t = Trace256K();
  // About 0.0038 of a box point per sample, so some 262 samples share each point of width. Its
  // inverse, 262.144, is passed to MakePath along with the transform.
  const double sx = 1000.0 / static_cast<double>(t.size());
  // The vertical scale of 0.1 brings the 5000 peak down to 500 points, within the 700 of the image
  // used for rendering.
  const AffineTransform m = AffineTransform::Translation(40, 60).scaled(sx, 0.1).translated(0.5, 0);
  for (auto _ : state) {
    auto path = MakePath(t.data(), static_cast<int64_t>(t.size()), m, 1 / sx, -7000, 14000);
    benchmark::DoNotOptimize(path);
  }
}

void BM_Trace256KRendered(benchmark::State& state) {
  EnsureBenchApp();
  const auto& t = Trace256K();
  const double sx = 1000.0 / static_cast<double>(t.size());
  const AffineTransform m = AffineTransform::Translation(40, 60).scaled(sx, 0.1).translated(0.5, 0);
  // An empty drawing creates the image once, ahead of the loop, so its allocation is not timed.
  // Later passes paint over the earlier ones.
  auto image = RenderImage(1080, 700, 1, [](DrawContext&) {});
  for (auto _ : state) {
    // The painter is declared before the context that uses it, so it is destroyed after it. Both
    // end with the pass, which puts the end of painting inside the measured time.
    QPainter painter(&*image);
    QtDrawContext ctx(painter, {0, 0, 1080, 700}, 1);
    ColorPath(ctx, MakePath(t.data(), static_cast<int64_t>(t.size()), m, 1 / sx, -7000, 14000), {0, 0, 0.3, 1});
  }
}

}  // namespace

BENCHMARK(BM_SlowContours2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourMap2048Rendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace256KPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Trace256KRendered)->Unit(benchmark::kMicrosecond);
