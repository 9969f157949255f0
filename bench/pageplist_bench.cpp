// Pages and notes as property lists: a page of 16 insets with 64-fragment axes written, turned
// into XML and read back (a saved document's pages, a pasted page), and 1000 notes likewise (a
// saved document's clippings).
#include <benchmark/benchmark.h>

#include "document/note.h"
#include "document/pageplist.h"

namespace {

std::unique_ptr<Page> BigPage() {
  auto page = CreateGenericPage(true, 842, 595, 2);
  Layout& L = page->layouts[0];
  for (LayoutAxis* a : {&L.X, &L.Y}) {
    // The generic page's own ranges are dropped first. The 64 fragments are 0.1 long at a pitch of
    // 0.15: 0 to 0.1, 0.15 to 0.25, and at the end 9.45 to 9.55. NumFrags must stay half the
    // number of values.
    a->values.clear();
    for (int f = 0; f < 64; ++f) {
      a->values.push_back(0.15f * f);
      a->values.push_back(0.15f * f + 0.1f);
    }
    a->NumFrags = 64;
  }
  // The 15 new layouts are copies of the first, which is not counted as an inset. The resize may
  // move the elements, so L must not be used after it.
  page->layouts.resize(16, L);
  page->insetCount = 15;
  return page;
}

NoteList ManyNotes() {
  NoteList notes;
  for (int i = 0; i < 1000; ++i) {
    auto n = std::make_unique<Note>();
    n->type = static_cast<uint8_t>(i % 4 + 1);
    n->flags = i % 3 == 0 ? kNoteAnchored : 0u;
    n->rect = {int16_t(i % 500), int16_t(i % 300), int16_t(i % 500 + 12), int16_t(i % 300 + 80)};
    // Line notes carry 8 bytes and the others 40 letters; isLine is asked only after the type is
    // set.
    n->content = std::make_shared<const NoteBytes>(n->isLine() ? NoteBytes(8) : NoteBytes(40, 'a'));
    n->font = "Helvetica";
    n->fontSize = 12;
    notes.push_back(std::move(n));
  }
  return notes;
}

void BM_PageThroughXML(benchmark::State& state) {
  auto page = BigPage();
  for (auto _ : state) {
    auto back = PageFromProperty(*PlistFromXML(PlistToXML(PageToProperty(*page))));
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_PageThroughXML)->Unit(benchmark::kMillisecond);

void BM_PageFromProperty(benchmark::State& state) {
  // Made before the loop, so that only the way back from the property list is timed.
  const PValue d = PageToProperty(*BigPage());
  for (auto _ : state) benchmark::DoNotOptimize(PageFromProperty(d));
}
BENCHMARK(BM_PageFromProperty)->Unit(benchmark::kMicrosecond);

void BM_NotesThroughXML(benchmark::State& state) {
  NoteList notes = ManyNotes();
  for (auto _ : state) {
    NoteList back = LabelsFromProperty(*PlistFromXML(PlistToXML(LabelsToProperty(notes))), 0);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_NotesThroughXML)->Unit(benchmark::kMillisecond);

}  // namespace
