// Validating every tagged item of a document window's menus on a 2048 x 2048 spectrum.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/nmrdocument.h"
#include "shell/wrappertags.h"
#include "shell/wrappervalidation.h"

static void BM_ValidateEveryTag2048(benchmark::State& state) {
  NMRdocument doc;
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->Yindex = 2;
  s->frame[1] = {2048, 10, 0, 600};
  s->frame[2] = {2048, 10, 0, 600};
  // Real and imaginary planes are both filled, so checks that look at either find data.
  s->Rdata.assign(size_t(2048) * 2048, 1.f);
  s->Idata.assign(size_t(2048) * 2048, 0.f);
  doc.spectrum = std::move(s);
  doc.fid = std::make_unique<FID>();
  doc.plan.emplace();
  // Entry 0 stays an empty pointer and the real pages occupy 1 to 5, so page and pageNumber below
  // agree on index 1.
  doc.pages.emplace_back();
  for (int p = 0; p < 5; ++p) doc.pages.push_back(CreateGenericPage(true, 842, 595, 2));
  doc.page = doc.pages[1].get();
  doc.pageNumber = 1;
  doc.xMarks = {3.0};
  for (auto _ : state) {
    int enabled = 0;
    // Entries whose tag is zero are not validated.
    for (const MenuTag& t : WrapperMenuTags())
      if (t.tag) enabled += ValidateMenuTag(doc, t.tag).enabled;
    // The page items are listed anew in each pass, so that work is timed too.
    for (const PageMenuItem& item : PageMenuItems(doc)) enabled += ValidateMenuTag(doc, item.tag).enabled;
    benchmark::DoNotOptimize(enabled);
  }
}
BENCHMARK(BM_ValidateEveryTag2048)->Unit(benchmark::kMicrosecond);
