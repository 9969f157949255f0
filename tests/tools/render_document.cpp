/*
 * Builds the document a render request describes and brings its page to the state in which it is
 * drawn. OpenRenderDocument makes the document, from a fixture name or a data set, and
 * PrepareRenderPage then changes it in place. A page file is pasted before notes and plot mode are
 * applied, since those act on the page's first layout. Peaks come last, because their threshold is
 * measured on what that layout shows after a first drawing.
 */
#include "tests/tools/render_document.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/peaks.h"
#include "core/readouts.h"
#include "document/baselinecommands.h"
#include "document/integralcommands.h"
#include "document/note.h"
#include "document/pagecomposition.h"
#include "document/pageplist.h"
#include "document/peakcommands.h"
#include "platform/numtext.h"
#include "platform/plist.h"
#include "platform/recordingcontext.h"
#include "platform/services.h"
#include "tests/tools/inspect_open.h"
#include "tests/tools/render_fixtures.h"
#include "tests/tools/render_notes.h"

namespace {

bool Fail(const char* what, const std::string& file) {
  std::fprintf(stderr, "vosk-render: %s %s\n", what, file.c_str());
  return false;
}

// Entries are worked through in the order given, after the optional baseline correction, so the
// integrals are taken on corrected data. An entry that ParseRange refuses is skipped without a
// message.
void Integrate(NMRdocument& doc, const RenderRequest& r) {
  if (r.baseline) DoAutoBaseline(doc, nullptr, kBaselineApplySteps);
  for (const std::string& text : r.integrate) {
    if (text == "auto") {
      AutoCutting(doc, nullptr, 0);
      continue;
    }
    const auto range = ParseRange(text);
    if (!range) continue;
    // ParseRange puts the higher ppm first, so left is the high end whichever way the range was
    // typed: 7.47:7.6 gives left 7.6 and right 7.47.
    doc.selection.left = static_cast<float>(range->first);
    doc.selection.right = static_cast<float>(range->second);
    doc.selection.Zmin = 0;
    CreateIntegral(doc, true);
  }
}

// The notes of a property-list file, or "fixture:every-kind" for one note of every kind.
bool AddNotes(NMRdocument& doc, const std::string& file, const std::string& font) {
  Layout& main = doc.page->layouts.front();
  NoteList notes;
  if (file == "fixture:every-kind") {
    AddRenderNotes(notes, *doc.page, font);
  } else {
    const std::optional<PValue> list = ReadPlistFile(file);
    if (!list || !list->isArray()) return Fail("not a property list of notes:", file);
    notes = LabelsFromProperty(*list, main.is2D() ? 0u : uint32_t{kNote1D});
    if (notes.empty()) return Fail("no usable note in", file);
  }
  for (auto& note : notes) doc.notes.push_back(std::move(note));
  main.mode |= kModeLabels | kModeNotes;
  return true;
}

// Peaks above the fraction of the largest value the main layout shows: along the trace in 1D,
// every local maximum (10 Hz apart) of the plane in 2D and of every plane in 3D.
void PickPeaks(NMRdocument& doc, double fraction) {
  Spectrum& s = *doc.spectrum;
  Layout& main = doc.page->layouts.front();
  double min = 0, max = 0;
  const double largest = GetMiniMax(s, main.X, main.is2D() ? &main.Y : nullptr, min, max);
  // A fraction of 0.3 with a largest value of 1000 gives a threshold of 300.
  const double threshold = fraction * largest;
  // Negated so that a NaN threshold returns here too, along with zero and negative ones.
  if (!(threshold > 0)) return;
  if (s.Yindex == 0) {
    SelectAll(doc);
    DoPeakPicking(doc, false, threshold);
    return;
  }
  PeakPicking2DOptions options;
  options.threshold = static_cast<float>(threshold);
  options.upper = FLT_MAX;
  options.valuesPerPeak = s.Zindex ? 3 : 2;
  doc.peaks = {};
  // The reset above also restores the default group size, so it is set again here and must equal
  // valuesPerPeak for the stored values to be split into the right peaks.
  doc.peaks.perPeak = options.valuesPerPeak;
  if (AugmentedList(doc.peaks, s, IntegralRegion{}, options) > 0) main.mode |= kModeFrequencies;
}

}  // namespace

std::optional<std::pair<double, double>> ParseRange(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto a = ParseDouble(text.substr(0, colon)), b = ParseDouble(text.substr(colon + 1));
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || *a == *b) return std::nullopt;
  return std::make_pair(std::max(*a, *b), std::min(*a, *b));
}

std::unique_ptr<NMRdocument> OpenRenderDocument(const RenderRequest& r) {
  if (r.input.rfind("fixture:", 0) == 0) {
    auto doc = MakeFixtureDocument(r.input.substr(8));
    if (!doc) std::fprintf(stderr, "vosk-render: no fixture %s\n", r.input.c_str());
    return doc;
  }
  std::unique_ptr<FID> fid = OpenForInspection(r.input);
  std::unique_ptr<NMRdocument> doc = fid ? NewNMRdocument(std::move(fid), false) : nullptr;
  // PrepareRenderPage dereferences both the spectrum and the page, so a document lacking either
  // counts as not opened.
  if (!doc || !doc->spectrum || !doc->page) {
    for (const auto& alert : RecordedServices()->alerts)
      std::printf("alert %s: %s\n", alert.title.c_str(), alert.message.c_str());
    return nullptr;
  }
  return doc;
}

bool PrepareRenderPage(NMRdocument& doc, const RenderRequest& r) {
  doc.pageWidth = static_cast<int16_t>(r.width);
  doc.pageHeight = static_cast<int16_t>(r.height);
  UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
  FitPageToSpectrum(*doc.page, *doc.spectrum);
  if (!r.pageFile.empty()) {
    const std::optional<PValue> dict = ReadPlistFile(r.pageFile);
    if (!dict || !dict->isDict() || !CommonPastePage(doc, *dict)) {
      std::fprintf(stderr, "vosk-render: %s holds no page\n", r.pageFile.c_str());
      return false;
    }
  }
  // Bound only after the paste, so it refers to the page the document holds then. Setting the font
  // here overrides the one a pasted page brings.
  Page& page = *doc.page;
  page.font = r.font;
  if (!r.notesFile.empty() && !AddNotes(doc, r.notesFile, r.font)) return false;
  Layout& main = page.layouts.front();
  // Only the plot mode bits are replaced, so other flags, such as those AddNotes has just set,
  // survive. A negative mode keeps the page's own.
  if (main.is2D() && r.mode >= 0) main.mode = (main.mode & ~uint32_t(kPlotModeMask)) | static_cast<uint32_t>(r.mode);
  Integrate(doc, r);
  for (double x : r.xMarks) doc.xMarks.push_back(x);
  for (double y : r.yMarks) doc.yMarks.push_back(y);
  // Sorted after appending, so new marks and ones already there form a single ascending list.
  std::sort(doc.xMarks.begin(), doc.xMarks.end());
  std::sort(doc.yMarks.begin(), doc.yMarks.end());
  doc.optionalTitle = r.title;
  // A first drawing settles the page (its automatic scale) as the window's first view would,
  // before peaks are picked against that scale.
  RecordingDrawContext settle({0, 0, r.width, r.height});
  DrawInContext(doc, settle, 0);
  if (r.peaks) PickPeaks(doc, *r.peaks);
  return true;
}
