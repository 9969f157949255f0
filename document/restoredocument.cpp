// Reading a saved document into a new document, entry by entry. Anything damaged is skipped with
// its defaults; the rest is restored and one alert says what was skipped.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/pageplist.h"
#include "document/saveddocument.h"
#include "platform/services.h"

namespace {

class Skipped {
 public:
  void add(const std::string& name) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  }
  void alertIfAny() const {
    if (names_.empty()) return;
    std::string list;
    for (const std::string& n : names_) list += (list.empty() ? "" : ", ") + n;
    RunSimpleAlert("Part of the saved document could not be read", "Skipped: " + list);
  }

 private:
  std::vector<std::string> names_;
};

// A version number read at full width; absent or not a number: this program's.
double Version(const PValue& plist, const char* key) {
  double v = 0;
  const PValue* p = plist.find(key);
  if (!p || !p->isNumber() || !p->getReal(v) || std::isnan(v)) return static_cast<double>(kDocumentVersion);
  return v;
}

bool KnownStep(const PValue& step) {
  const std::string* kind = step.stringFor("! Processing");
  return kind && !kind->empty() && std::string_view("HLFPBDMQ").find((*kind)[0]) != std::string_view::npos;
}

void RestorePlan(NMRdocument& doc, const PValue& plist, int n, Skipped& skipped) {
  const PValue* steps = plist.find("processing parameters");
  if (steps && !steps->isArray()) {
    skipped.add("processing parameters");
    steps = nullptr;
  }
  doc.plan = RestoreHistory(steps, n);
  if (steps && doc.plan->size() < static_cast<size_t>(std::count_if(steps->elements().begin(), steps->elements().end(), KnownStep)))
    skipped.add("processing parameters");
}

void RestoreIntegralArrays(NMRdocument& doc, const PValue& plist, Skipped& skipped) {
  static const char* const kKeys[] = {"integrals (1D)", "integrals (2D)", "integrals (3D)"};
  doc.integrals.clear();
  for (int d = 1; d <= 3; ++d) {
    const PValue* a = plist.find(kKeys[d - 1]);
    if (!a) continue;
    const size_t per = d == 1 ? 3 : static_cast<size_t>(2 * d);
    IntegralList read;
    // The regions are kept whatever axis order the spectrum has before the replay.
    IntegralsFromProperty(read, *a, nullptr, d);
    if (!a->isArray() || a->size() % per != 0 || read.size() != a->size() / per) skipped.add(kKeys[d - 1]);
    for (const IntegralRegion& r : read) InsertIntegral(doc.integrals, r);
  }
}

// "peaks": values per peak, then the ppm values. All or nothing.
bool RestorePeaks(NMRdocument& doc, const PValue& a) {
  int64_t per = 0;
  if (!a.isArray() || a.size() < 1 || !a.at(0).isNumber() || !a.at(0).getInteger(per) || per < 1 || per > 3)
    return false;
  const size_t count = std::min((a.size() - 1) / static_cast<size_t>(per), kMaxPeakCount);
  PickedPeaks peaks;
  peaks.perPeak = static_cast<uint8_t>(per);
  peaks.values.reserve(count * static_cast<size_t>(per));
  for (size_t i = 1; i <= count * static_cast<size_t>(per); ++i) {
    double v = 0;
    if (!a.at(i).isNumber() || !a.at(i).getReal(v) || !std::isfinite(static_cast<float>(v))) return false;
    peaks.values.push_back(static_cast<float>(v));
  }
  doc.peaks = std::move(peaks);
  return true;
}

void RestorePages(NMRdocument& doc, const PValue& pages, Skipped& skipped) {
  if (!pages.isArray()) {
    skipped.add("pages");
    return;
  }
  for (const PValue& p : pages.elements()) {
    std::unique_ptr<Page> page = PageFromProperty(p);
    if (page)
      doc.pages.push_back(std::move(page));
    else
      skipped.add("pages");
  }
}

bool RestoreAxisOrder(NMRdocument& doc, const PValue* xyz) {
  if (!xyz || !xyz->isArray() || xyz->size() != 3) return false;
  int8_t order[3];
  for (size_t i = 0; i < 3; ++i) {
    int64_t v = 0;
    if (!xyz->at(i).isNumber() || !xyz->at(i).getInteger(v) || v < 0 || v > 3) return false;
    order[i] = static_cast<int8_t>(v);
  }
  std::copy(order, order + 3, doc.xyzIndex);
  return true;
}

// An entry of a subsystem built later: through its hook, else kept as read.
void TakeOrKeep(NMRdocument& doc, const PValue& plist, const char* key,
                const std::function<void(NMRdocument&, const PValue&)>& hook) {
  const PValue* v = plist.find(key);
  if (!v) return;
  if (hook)
    hook(doc, *v);
  else
    doc.keptEntries.set(key, *v);
}

void RestoreLinks(NMRdocument& doc, const PValue& plist, Skipped& skipped) {
  const PValue* links = plist.find("links");
  if (!links || (global && global->has(kPrefDontSaveOverlays))) return;
  if (!doc.window) {
    // Kept for the document's next save: a window-less document shows no guests.
    doc.keptEntries.set("links", *links);
    return;
  }
  bool owns = plist.find("owns its overlays") != nullptr;
  int dropped = 0;
  doc.guests = GuestFromProperty(*links, doc, owns, &dropped);
  if (owns) doc.flags |= kDocOwnsOverlays;
  if (dropped > 0 || !links->isArray()) skipped.add("links");
}

}  // namespace

bool RestoreDocument(NMRdocument& doc, const PValue& plist, bool& openDrawer) {
  Skipped skipped;
  const int n = doc.fid ? FidDimensionality(*doc.fid) : 1;
  // 1.-2. Versions.
  const double reading = Version(plist, "! read with version");
  if (reading > static_cast<double>(kDocumentVersion)) {
    RunSimpleAlert("This file requires another version of Vosk",
                   "You can either update your copy of the program or rename the *.vosk file");
    return false;
  }
  if (doc.fid) doc.fid->version = static_cast<uint32_t>(std::max(reading, 0.0));
  if (Version(plist, "! write with version") > static_cast<double>(kDocumentVersion)) doc.flags |= kDocReadOnly;
  // 3. The plan, unless this is a simulation (the descriptor says so, whatever "! content"
  // holds: spin-system files carry none).
  const bool simulation = doc.fid && doc.fid->numberType == kSimulation;
  if (!simulation) RestorePlan(doc, plist, n, skipped);
  if (const PValue* spins = plist.find("spin systems")) doc.keptEntries.set("spin systems", *spins);
  // 4.-5. Integrals, relaxation points, notes, peaks, pages.
  RestoreIntegralArrays(doc, plist, skipped);
  TakeOrKeep(doc, plist, "observed peaks", Hooks().relaxFromProperty);
  if (const PValue* clippings = plist.find("clippings")) {
    doc.notes = LabelsFromProperty(*clippings, n == 1 ? kNote1D : 0);
    if (!clippings->isArray() || doc.notes.size() != clippings->size()) skipped.add("clippings");
  }
  if (const PValue* peaks = plist.find("peaks"); peaks && !RestorePeaks(doc, *peaks)) skipped.add("peaks");
  if (const PValue* pages = plist.find("pages")) RestorePages(doc, *pages, skipped);
  // 6. Axis order; without it the spectrum's own.
  // Entries missing from a file that is not a saved document (a spin-system file) are not named.
  const bool savedDocument = plist.find("! read with version") != nullptr;
  const PValue* xyz = plist.find("xyz index");
  if (!RestoreAxisOrder(doc, xyz)) {
    if (xyz || savedDocument) skipped.add("xyz index");
    if (doc.spectrum) GetPermutation(*doc.spectrum, doc.xyzIndex);
  }
  // 7. The performed word.
  doc.performed = 0;
  if (const PValue* performed = plist.find("performed processing")) {
    std::optional<uint32_t> word = PerformedFromProperty(*performed);
    if (word)
      doc.performed = *word;
    else
      skipped.add("performed processing");
  }
  // 8. Guests and multiplets.
  RestoreLinks(doc, plist, skipped);
  TakeOrKeep(doc, plist, "multiplets",
            doc.window ? Hooks().multipletsFromProperty : std::function<void(NMRdocument&, const PValue&)>());
  // 9. Flags.
  if (plist.find("run internal script")) doc.flags |= kDocRunInternalScript;
  // 10.-11. Window state; without it the defaults of a new document.
  const PValue* state = plist.find("window state");
  openDrawer = false;
  if (!state || !WindowStateFromProperty(doc, *state, openDrawer)) {
    if (state || savedDocument) skipped.add("window state");
    doc.pageNumber = 1;
    if (!(global && global->has(kPrefFixedSize))) doc.flags |= kDocFreeSize;
  }
  skipped.alertIfAny();
  return true;
}
