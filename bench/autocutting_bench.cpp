// The automatic integration from the menu on a 1D spectrum of 64K points with a few dozen
// lines: the signal mask, its cleaning and the regions found, added to the document's list.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/preferences.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

namespace {

// Builds by hand a document holding one real 1D spectrum of n points and a page fitted to it, so
// that AutoCutting can run without a data file.
std::unique_ptr<NMRdocument> LinesDocument(int32_t n) {
  auto doc = std::make_unique<NMRdocument>();
  doc->plan.emplace();
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->flags = kSpecReal | kSpecBufferStale;
  for (auto& f : s->frame) f.pts = 1;
  s->frame[1] = NMRFrame{n, 12, -1, 500, {0, 0}, 0, 1, 'H', 0};
  s->Rdata.resize(static_cast<size_t>(n));
  uint32_t seed = 7;
  for (int32_t i = 0; i < n; ++i) {
    double v = 0;
    // Forty Lorentzian lines, evenly spaced: with n = 65536 the first centre is at 819.2 and the
    // next 1638.4 points on. Half widths g run from 3 to 7 points, and heights cycle through 1000,
    // 2000 and 3000, the value reached where i equals x0.
    for (int k = 0; k < 40; ++k) {
      const double x0 = (k + 0.5) * n / 40.0, g = 3 + k % 5;
      v += 1000.0 * (1 + k % 3) * g * g / ((i - x0) * (i - x0) + g * g);
    }
    // A fixed seed repeats the same noise in every run. The shift leaves 24 bits, so dividing by
    // 2^24 and taking off 0.5 gives values from -0.5 up to just below 0.5.
    seed = seed * 1664525u + 1013904223u;
    s->Rdata[static_cast<size_t>(i)] = static_cast<float>(v + (static_cast<double>(seed >> 8) / 16777216.0 - 0.5));
  }
  doc->spectrum = std::move(s);
  // Slot 0 stays empty, so the page made next has index 1, matching pageNumber; doc->page merely
  // points into the list.
  doc->pages.emplace_back();
  doc->pages.push_back(CreateGenericPage(false, 600, 400, 1));
  doc->page = doc->pages.back().get();
  doc->pageNumber = 1;
  FitPageToSpectrum(*doc->page, *doc->spectrum);
  return doc;
}

void BM_AutoCutting64K(benchmark::State& state) {
  InstallServices(std::make_unique<RecordingServices>());
  SetUpPreferences();
  std::unique_ptr<NMRdocument> doc = LinesDocument(65536);
  for (auto _ : state) {
    // Without this the regions of earlier passes would pile up in the list. It also makes the
    // counter below the result of one pass, not a sum.
    doc->integrals.clear();
    AutoCutting(*doc, nullptr, 0);
    benchmark::DoNotOptimize(doc->integrals.data());
  }
  state.counters["regions"] = static_cast<double>(doc->integrals.size());
}
BENCHMARK(BM_AutoCutting64K)->Unit(benchmark::kMillisecond);

}  // namespace
