// Saving and reopening a large document, and drawing guests.
// The document: a 1D proton data set of 65536 complex float32 points opened through
// NewNMRdocument, with 1000 notes, 500 integrals, 5000 peaks and 20 pages; saved (property
// list, XML, atomic write with sync), then read back (XML parsed, RestoreDocument on the newly
// opened data set). The guests: 20 overlays of 1D spectra on a 1D host, and one 1D trace drawn
// above and beside a 2D host, into a 1000 x 700 image.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "core/preferences.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/page.h"
#include "document/saveddocument.h"
#include "import/fid.h"
#include "platform/atomicfile.h"
#include "platform/plist.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/recordingcontext.h"

namespace {

constexpr int kPoints = 65536;

// A folder of its own for the data files and the saved document, removed at exit.
const std::string& Folder() {
  // Made once, on the first call. The process id in the name keeps two runs at the same time from
  // sharing files.
  static const std::string folder = [] {
    std::string f = "/tmp/vosk_guests_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(f);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return f;
  }();
  return folder;
}

// A FID of n complex points with a few lines, written once under name.
std::string DataFile(const std::string& name, int n, int rows) {
  const std::string path = Folder() + "/" + name;
  // A file already there is returned whatever n and rows ask for, so a name must stand for one
  // size. The save and restore benchmarks share large.fid in this way.
  if (std::filesystem::exists(path)) return path;
  std::vector<float> out(static_cast<size_t>(2) * n * rows);
  const double lines[][2] = {{-2100, 1}, {-300.5, 0.7}, {411, 0.5}, {1777.7, 0.9}};
  for (int r = 0; r < rows; ++r)
    for (const auto& l : lines) {
      // Rows come in pairs that share one t1: the even row carries the cosine and the odd row the
      // sine of the indirect dimension. Row 5, for example, has r / 2 = 2, so t1 = 2 / 6000 s, and
      // takes the sine. A 1D file has no such modulation and uses a = 1.
      const double t1 = (r / 2) / 6000.0;
      const double a = rows > 1 ? (r % 2 ? std::sin(2 * M_PI * l[0] * t1) : std::cos(2 * M_PI * l[0] * t1)) : 1;
      std::complex<double> z = 1e6 * l[1] * a;
      // Each point is the previous one times this factor, which costs one complex exponential per
      // line and row instead of one per point. It turns by l[0] / 6000 of a cycle (411 Hz gives
      // 24.66 degrees) and decays with a time constant of 0.3 s at 6000 points per second.
      const std::complex<double> step = std::exp(std::complex<double>(-1 / (6000.0 * 0.3), 2 * M_PI * l[0] / 6000.0));
      float* row = out.data() + static_cast<size_t>(2) * n * r;
      for (int k = 0; k < n; ++k, z *= step) {
        row[2 * k] += static_cast<float>(z.real());
        row[2 * k + 1] += static_cast<float>(z.imag());
      }
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(out.data(), sizeof(float), out.size(), f);
    std::fclose(f);
  }
  return path;
}

// Gives the axis the 6000 Hz sampled width, centred on 4.7 ppm. At 500 MHz the range is 12 ppm and
// the start -1.3, so the axis ends at 10.7.
void Axis(NMRFrame& f, int pts, double mhz, uint8_t mass, char atom) {
  f.pts = pts;
  f.MHz = static_cast<float>(mhz);
  f.range = static_cast<float>(6000 / mhz);
  f.start = static_cast<float>(4.7 - 3000 / mhz);
  f.mass = mass;
  f.atom = static_cast<uint8_t>(atom);
}

std::unique_ptr<FID> Descriptor(const std::string& file, int n, int rows) {
  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->docName = std::filesystem::path(file).filename().string() + ".vosk";
  fid->label = "bench";
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian | kFIDLooseNativeFile | kFIDByteOrderKnown;
  for (auto& f : fid->frame) f.pts = 1;
  if (rows > 1) {
    Axis(fid->frame[2], n, 500, 1, 'H');
    // Two rows make one complex point of the indirect axis, so 512 rows are 256 points.
    Axis(fid->frame[1], rows / 2, 500, 1, 'H');
    fid->FTpref[2] = 1;
    fid->FTpref[1] = 4;  // States
    fid->tIndex = 2;
    fid->Xindex = 2;
    fid->Yindex = 1;
  } else {
    Axis(fid->frame[1], n, 500, 1, 'H');
    fid->FTpref[1] = 1;
    fid->tIndex = 1;
    fid->Xindex = 1;
  }
  return fid;
}

std::unique_ptr<NMRdocument> LargeDocument() {
  auto doc = NewNMRdocument(Descriptor(DataFile("large.fid", kPoints, 1), kPoints, 1), false);
  if (!doc || !doc->page) return nullptr;
  for (int i = 0; i < 1000; ++i) {
    auto n = std::make_unique<Note>();
    n->type = static_cast<uint8_t>(i % 4 + 1);
    n->flags = i % 3 == 0 ? kNoteAnchored : 0u;
    n->rect = {int16_t(i % 300), int16_t(i % 500), int16_t(i % 300 + 12), int16_t(i % 500 + 80)};
    // Asked after the type is set: line notes get 8 bytes of content, the others 40 letters.
    n->content = std::make_shared<const NoteBytes>(n->isLine() ? NoteBytes(8) : NoteBytes(40, 'a'));
    n->font = "Helvetica";
    n->fontSize = 12;
    doc->notes.push_back(std::move(n));
  }
  for (int i = 0; i < 500; ++i) {
    IntegralRegion r;
    // Regions 0.015 ppm wide at a pitch of 0.02, so neighbours leave a gap of 0.005: 9.9 to 9.885,
    // then 9.88 to 9.865. The last starts at -0.08, still above the axis start of -1.3.
    r.xHigh = static_cast<float>(9.9 - 0.02 * i);
    r.xLow = r.xHigh - 0.015f;
    doc->integrals.push_back(r);
  }
  for (int i = 0; i < 5000; ++i) doc->peaks.values.push_back(static_cast<float>(10 - 0.002 * i));
  // The list holds owning pointers, so growing it leaves the page that doc->page points to where
  // it is.
  for (int i = 0; i < 20; ++i) doc->pages.push_back(PageClone(*doc->page, false));
  return doc;
}

void BM_SaveLargeDocument(benchmark::State& state) {
  auto doc = LargeDocument();
  if (!doc) return state.SkipWithError("the document did not open");
  size_t bytes = 0;
  for (auto _ : state) {
    if (!SaveDocument(*doc)) return state.SkipWithError("the document was not saved");
  }
  bytes = std::filesystem::file_size(SavedDocumentPath(*doc));
  state.counters["bytes"] = static_cast<double>(bytes);
}
// Wall-clock time, because waiting for the disk uses no processor time and would otherwise not be
// counted.
BENCHMARK(BM_SaveLargeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreLargeDocument(benchmark::State& state) {
  auto saved = LargeDocument();
  if (!saved || !SaveDocument(*saved)) return state.SkipWithError("the document was not saved");
  std::string xml;
  // Read before the loop, so that the passes time the parsing and restoring and not the disk.
  ReadWholeFile(SavedDocumentPath(*saved), xml);
  saved.reset();
  const std::string file = DataFile("large.fid", kPoints, 1);
  for (auto _ : state) {
    state.PauseTiming();
    // The data set as it opens before its saved document is applied.
    auto doc = NewNMRdocument(Descriptor(file, kPoints, 1), false);
    state.ResumeTiming();
    std::optional<PValue> plist = PlistFromXML(xml);
    bool drawer = false;
    // The count of notes catches a restore that reports success but brings back an incomplete
    // document.
    if (!doc || !plist || !RestoreDocument(*doc, *plist, drawer) || doc->notes.size() != 1000)
      return state.SkipWithError("the document was not restored");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreLargeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// A host with its guests drawn into an image of the page.
void DrawGuestsOf(benchmark::State& state, NMRdocument& host) {
  EnsureBenchApp();
  // One pass into a recording comes first: its count of strokes shows that something is drawn at
  // all, so that the loop does not time an empty drawing.
  RecordingDrawContext recording({0, 0, 1000, 700});
  DrawAllGuests(host, recording, 1, true);
  const size_t strokes = recording.opsOf(DrawOp::Kind::Stroke).size();
  if (strokes == 0) return state.SkipWithError("no guest was drawn");
  state.counters["traces"] = static_cast<double>(strokes);
  QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    // The painter and its context end with the pass, so neither is still painting on the image
    // when the next pass fills it.
    QPainter painter(&image);
    QtDrawContext ctx(painter, {0, 0, 1000, 700}, 1);
    DrawAllGuests(host, ctx, 1, true);
  }
}

void BM_DrawTwentyOverlays(benchmark::State& state) {
  EnsureBenchApp();
  auto host = NewNMRdocument(Descriptor(DataFile("host.fid", 16384, 1), 16384, 1), false);
  if (!host || !host->page) return state.SkipWithError("the host did not open");
  // The guest list is optional and must exist before it is dereferenced for the offset below.
  host->guests.emplace();
  for (int i = 0; i < 20; ++i) {
    const std::string name = "guest" + std::to_string(i) + ".fid";
    auto g = NewNMRdocument(Descriptor(DataFile(name, 16384, 1), 16384, 1), false);
    if (!g) return state.SkipWithError("a guest did not open");
    AdoptGuest(*host, std::move(g));
  }
  SetProgressiveOffset(*host->guests, 10);
  host->page->layouts.front().threshold = 1e4f;
  DrawGuestsOf(state, *host);
}
BENCHMARK(BM_DrawTwentyOverlays)->Unit(benchmark::kMillisecond);

void BM_DrawTracesOnAMap(benchmark::State& state) {
  EnsureBenchApp();
  auto host = NewNMRdocument(Descriptor(DataFile("map.ser", 1024, 512), 1024, 512), false);
  auto trace = NewNMRdocument(Descriptor(DataFile("trace.fid", 16384, 1), 16384, 1), false);
  if (!host || !host->page || !trace) return state.SkipWithError("the documents did not open");
  host->guests.emplace();
  AdoptGuest(*host, std::move(trace));
  host->page->layouts.front().threshold = 1e4f;
  DrawGuestsOf(state, *host);
}
BENCHMARK(BM_DrawTracesOnAMap)->Unit(benchmark::kMillisecond);

}  // namespace
