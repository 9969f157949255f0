// Note drawing: a 200-atom structure laid out and drawn, and a page of 300 notes (plain and
// Unicode texts, arrows, frames) settled and drawn, through the recording context (the layout
// work alone) and into an image through QPainter.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/chemstructure.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/notedrawing.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/recordingcontext.h"

namespace {

// A ladder of n atoms: carbons with an oxygen every tenth, single and double bonds, a wedge
// every seventh.
std::string Ladder(int n) {
  // The three header lines of a V2000 molfile (name, program, an empty comment) must precede the
  // counts line.
  std::string text = "ladder\n  vosk_bench\n\n";
  char line[96];
  // The fields are three characters wide, so n may be at most 999. A chain of n atoms has n - 1
  // bonds: 200 and 199 here.
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", n, n - 1);
  text += line;
  for (int k = 0; k < n; ++k) {
    // k / 2 is an integer division, so two atoms share each x and the chain zigzags: atoms 0 to 3
    // lie at (0, 0), (0, 1.5), (1.3, 0) and (1.3, 1.5).
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0\n", 1.3 * (k / 2), (k % 2) * 1.5, 0.0,
                  k % 10 == 9 ? "O" : "C");
    text += line;
  }
  // Bonds number the atoms from 1, so bond k joins atoms k and k + 1. Bond 5 is double, bond 7 has
  // the stereo mark, and bond 35 has both.
  for (int k = 1; k < n; ++k) {
    std::snprintf(line, sizeof line, "%3d%3d%3d%3d\n", k, k + 1, k % 5 == 0 ? 2 : 1, k % 7 == 0 ? 6 : 0);
    text += line;
  }
  return text + "M  END\n";
}

Note Structure() {
  static const std::string molfile = Ladder(200);
  Note n;
  n.type = kNoteMolecule;
  n.font = "DejaVu Sans";
  n.fontSize = 9;
  n.flags = kNoteShowCarbons;
  n.rect = {0, 0, 560, 1400};
  n.content = std::make_shared<NoteBytes>(molfile.begin(), molfile.end());
  return n;
}

void BM_Structure200Recorded(benchmark::State& state) {
  EnsureBenchApp();
  for (auto _ : state) {
    // A new note each pass, so nothing the drawing may leave in it shortens the next one. Building
    // it is part of the measured time.
    Note n = Structure();
    RecordingDrawContext ctx;
    DrawChemStructure(n, ctx);
    benchmark::DoNotOptimize(ctx.ops.size());
  }
}
BENCHMARK(BM_Structure200Recorded)->Unit(benchmark::kMillisecond);

void BM_Structure200Painted(benchmark::State& state) {
  EnsureBenchApp();
  for (auto _ : state) {
    Note n = Structure();
    auto image = RenderImage(1400, 600, 1, [&](DrawContext& ctx) { DrawChemStructure(n, ctx); });
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_Structure200Painted)->Unit(benchmark::kMillisecond);

// A 600 x 800 page with 300 free notes whose boxes are to be settled.
std::unique_ptr<NMRdocument> NotesPage() {
  auto doc = std::make_unique<NMRdocument>();
  auto page = std::make_unique<Page>();
  page->width = 600;
  page->height = 800;
  page->layouts.resize(1);
  page->layouts[0].box = {50, 50, 500, 700};
  page->layouts[0].mode = kModeNotes;
  // The page sits at index 1, so slot 0 stays empty. doc->page only points to it; the list owns
  // it.
  doc->pages.push_back(nullptr);
  doc->pages.push_back(std::move(page));
  doc->page = doc->pages[1].get();
  for (int k = 0; k < 300; ++k) {
    auto n = std::make_unique<Note>();
    // The steps 37 and 53 scatter the notes and wrap at the moduli: k = 14 gives x = 20 + 518 %
    // 500 = 38 and y = 20 + 742 % 740 = 22. x is at most 519 and y at most 759, so a box 60 wide
    // and 20 high stays inside the page.
    int16_t x = static_cast<int16_t>(20 + (k * 37) % 500), y = static_cast<int16_t>(20 + (k * 53) % 740);
    n->rect = {y, x, static_cast<int16_t>(y + 20), static_cast<int16_t>(x + 60)};
    n->font = "DejaVu Sans";
    n->fontSize = 10;
    switch (k % 4) {
      case 0: {
        const std::string t = "CH3CH2OH\rline two";
        n->type = kNoteText;
        n->content = std::make_shared<NoteBytes>(t.begin(), t.end());
        break;
      }
      case 1:
        n->type = kNoteUnicode;
        n->flags = kNoteResize | kNoteBold;
        n->content = CreateUnicodeData(u"caf\u00E9 au lait, 3.2 ppm");
        break;
      case 2: n->type = kNoteArrow, n->flags = kNoteDoublePointed; break;
      default: n->type = kNoteFrame, n->flags = kNoteRounded | kNoteRectangular | kNoteTranslucent; break;
    }
    doc->notes.push_back(std::move(n));
  }
  return doc;
}

void BM_NotesPageRecorded(benchmark::State& state) {
  EnsureBenchApp();
  for (auto _ : state) {
    // Drawing settles the boxes, so each pass needs notes that have not been drawn yet; building
    // them is not timed.
    state.PauseTiming();
    auto doc = NotesPage();
    state.ResumeTiming();
    RecordingDrawContext ctx({0, 0, 600, 800});
    DrawAllNotes(*doc, ctx, doc->page->layouts[0]);
    benchmark::DoNotOptimize(ctx.ops.size());
  }
}
BENCHMARK(BM_NotesPageRecorded)->Unit(benchmark::kMillisecond);

void BM_NotesPagePainted(benchmark::State& state) {
  EnsureBenchApp();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = NotesPage();
    state.ResumeTiming();
    auto image = RenderImage(600, 800, 1, [&](DrawContext& ctx) { DrawAllNotes(*doc, ctx, doc->page->layouts[0]); });
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_NotesPagePainted)->Unit(benchmark::kMillisecond);

}  // namespace
