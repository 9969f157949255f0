/*
 * Prepares an offscreen Qt application with preferences and builds ready-to-show map documents for
 * the benchmarks. BenchContourMap fills a plane with noise and peaks and moves it into
 * BenchMapDocument, which calls EnsureBenchApp before it makes the spectrum, the page and the
 * layout. The contour levels are set last, on the first layout of the returned document's page.
 * The application and the preferences are shared by the whole process, while each document belongs
 * to its caller.
 */
#include "bench/benchsupport.h"

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <random>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/pagecomposition.h"

void EnsureBenchApp() {
  // QApplication keeps a reference to argc and uses argv as long as it lives, so both must outlast
  // this call.
  static int argc = 1;
  static char name[] = "vosk_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    // The last argument 0 leaves a platform already chosen in the environment in force. The
    // variable has to be set before the application is constructed, which is when Qt reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
  }
  if (!global) SetUpPreferences();
}

std::unique_ptr<NMRdocument> BenchMapDocument(std::vector<float> plane, int n, int width, int height) {
  EnsureBenchApp();
  auto doc = std::make_unique<NMRdocument>();
  doc->plan.emplace();
  auto& s = *(doc->spectrum = std::make_unique<Spectrum>());
  s.Xindex = 1;
  s.Yindex = 2;
  s.flags = kSpecReal;
  s.frame[0].pts = 1;
  s.frame[1] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.color[0] = {0, 0, 0.5, 1};
  s.color[1] = {0.7, 0, 0, 1};
  // The plane is taken over without a copy and its size is not checked: it must hold n * n values.
  s.Rdata = std::move(plane);
  doc->pageWidth = width;
  doc->pageHeight = height;
  doc->pages.emplace_back();
  doc->pages.push_back(CreateGenericPage(true, width, height, 2));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  doc->zoom = 1;
  FitPageToSpectrum(*doc->page, s);
  Layout& L = doc->page->layouts.front();
  // Takes out the plot mode and the pending auto-scale of the generic page, then sets contours and
  // both axes; the other mode bits survive.
  L.mode = (L.mode & ~uint32_t(kPlotModeMask | kModeAutoScalePending)) | kContourMap | kModeXAxis | kModeYAxis;
  return doc;
}

std::unique_ptr<NMRdocument> BenchContourMap(unsigned seed) {
  constexpr int kN = 2048;
  std::vector<float> plane(static_cast<size_t>(kN) * kN);
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0, 1);
  for (float& v : plane) v = noise(rng);
  // Centres from 20 to 2028 keep the 12-point window around a peak inside the plane (indices 8 to
  // 2039 at the extremes), so the loops below need no bounds test. At 12 points from the centre a
  // peak has fallen to 500 * exp(-8), about 0.17, well under the noise.
  std::uniform_real_distribution<double> where(20, kN - 20);
  for (int k = 0; k < 200; ++k) {  // cross peaks of height 500, 3 points wide
    const double cx = where(rng), cy = where(rng);
    for (int y = int(cy) - 12; y <= int(cy) + 12; ++y)
      for (int x = int(cx) - 12; x <= int(cx) + 12; ++x)
        plane[static_cast<size_t>(y) * kN + x] +=
            static_cast<float>(500 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 18));
  }
  auto doc = BenchMapDocument(std::move(plane), kN, 1200, 900);
  Layout& L = doc->page->layouts.front();
  // Six times the standard deviation of the noise, so that hardly any noise point reaches the
  // lowest contour.
  L.threshold = 6;
  L.ratio = 1.4f;
  L.ContourLev[0] = 12;
  L.ContourLev[1] = 0;
  return doc;
}
