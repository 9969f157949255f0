// Writing the saved document: the top-level dictionary built from the document and its
// descriptor, then an atomic replacement of the file.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/pageplist.h"
#include "document/saveddocument.h"
#include "import/filepaths.h"
#include "import/importhooks.h"
#include "import/restorefid.h"
#include "platform/atomicfile.h"
#include "platform/services.h"

namespace {

// Counts as off while no preferences are loaded.
bool Preference(uint32_t bit) { return global && global->has(bit); }

// RestoreDocument refuses a file whose reading version is above its own and opens one with a
// higher writing version as read-only, so both keys are needed.
void SetVersions(PValue& d, bool simulation) {
  d.set("! read with version", PValue::Integer(kDocumentVersion));
  d.set("! content", PValue::String(simulation ? "spin system description" : "spectrum description"));
  d.set("! write with version", PValue::Integer(kDocumentVersion));
}

// The phases and lowest ppm of the spectrum read from the data go into the descriptor first, so
// that they survive reopening (the spectrum chain's first spectrum: an extract has its own axes).
void TakeBackPhases(NMRdocument& doc) {
  if (!doc.spectrum || !doc.fid) return;
  const Spectrum* s = doc.spectrum.get();
  while (s->father) s = s->father.get();
  // Computed, simulated and DOSY spectra do not carry the phases of the raw data, so the
  // descriptor keeps its values.
  if (s->flags & (kSpecComputed | kSpecSimulated | kSpecDOSY)) return;
  for (int d = 1; d <= 3; ++d) {
    // An axis with one point or none is not in use, and its descriptor frame stays as it is.
    if (s->frame[d].pts <= 1) continue;
    doc.fid->frame[d].ph[0] = s->frame[d].ph[0];
    doc.fid->frame[d].ph[1] = s->frame[d].ph[1];
    doc.fid->frame[d].start = s->frame[d].start;
  }
}

// A simulation is described by its spin systems alone, taken from the hook or, if that gives
// nothing, from the entry kept at reading. Other data get a "spectroscopy" entry, and
// TakeBackPhases must run before StoreFID for the current phases to be in it.
void SetDescription(NMRdocument& doc, PValue& d) {
  if (!doc.fid) return;
  if (doc.fid->numberType == kSimulation) {
    std::optional<PValue> spins = doc.fid->oldNotes ? StoreTheoryHook(*doc.fid->oldNotes) : std::nullopt;
    const PValue* kept = doc.keptEntries.find("spin systems");
    if (spins)
      d.set("spin systems", std::move(*spins));
    else if (kept)
      d.set("spin systems", *kept);
    return;
  }
  TakeBackPhases(doc);
  PValue spectroscopy = StoreFID(*doc.fid);
  if (spectroscopy.isDict()) d.set("spectroscopy", std::move(spectroscopy));
}

// An entry of a subsystem built later: through its hook, else as it was read.
void PutOrKeep(NMRdocument& doc, PValue& d, const char* key, const std::function<std::optional<PValue>(NMRdocument&)>& hook) {
  // The counterpart of TakeOrKeep. An installed hook has the last word: if it returns nothing, the
  // key is left out and the kept entry is not used instead.
  std::optional<PValue> v;
  if (hook)
    v = hook(doc);
  else if (const PValue* kept = doc.keptEntries.find(key))
    v = *kept;
  if (v && !v->isNone()) d.set(key, std::move(*v));
}

// Starts at 1, so the page in slot 0 is not written. The array may be empty, in which case the
// callers omit the key.
PValue PagesToProperty(const NMRdocument& doc) {
  PValue pages = PValue::Array();
  for (size_t i = 1; i < doc.pages.size(); ++i)
    if (doc.pages[i]) pages.append(PageToProperty(*doc.pages[i]));
  return pages;
}

// RestoreAxisOrder accepts exactly three integers from 0 to 3; any other shape makes it fall back
// to the spectrum's own order.
PValue AxisOrder(const int8_t xyz[3]) {
  PValue a = PValue::Array();
  for (int i = 0; i < 3; ++i) a.append(PValue::Integer(xyz[i]));
  return a;
}

// The values per peak come first, then the flat list: three peaks of two values give seven
// elements, and reading recovers (7 - 1) / 2 = 3. Non-finite values are written as 0 because
// RestorePeaks rejects the whole list for a single one.
PValue PeaksToProperty(const PickedPeaks& peaks) {
  PValue a = PValue::Array();
  a.append(PValue::Integer(peaks.perPeak));
  const size_t n = peaks.count() * peaks.perPeak;
  for (size_t i = 0; i < n; ++i)
    a.append(PValue::Real(std::isfinite(peaks.values[i]) ? static_cast<double>(peaks.values[i]) : 0.0));
  return a;
}

// Live guests take precedence over links kept from a document that was read without a window. With
// the preference set, neither the links nor the ownership key is written.
void SetLinks(NMRdocument& doc, PValue& d) {
  if (Preference(kPrefDontSaveOverlays)) return;
  if (doc.guests) {
    PValue links = GuestsToProperty(*doc.guests, DocumentPath(doc));
    if (links.size() > 0) d.set("links", std::move(links));
  } else if (const PValue* kept = doc.keptEntries.find("links")) {
    d.set("links", *kept);
  }
  if (doc.flags & kDocOwnsOverlays) d.set("owns its overlays", PValue::Boolean(true));
}

bool WriteDocument(const std::string& path, const PValue& plist) {
  std::string xml = PlistToXML(plist);
  // Cleared first so that an older error is not reported. EIO stands in when no system call set a
  // code, as when the XML is empty.
  errno = 0;
  if (!xml.empty() && WriteFileAtomically(path, xml)) return true;
  const int error = errno != 0 ? errno : EIO;
  RunSimpleAlert("Failed to Create the File", "system error " + std::to_string(error));
  return false;
}

}  // namespace

// Above kXEasy16 the path is the data file itself; otherwise it is docName in the data file's
// folder. An empty result makes SaveDocument fail with ENOENT.
std::string SavedDocumentPath(const NMRdocument& doc) {
  if (!doc.fid || doc.fid->docName.empty() || doc.fid->file.empty()) return {};
  if (doc.fid->numberType > kXEasy16) return doc.fid->file;  // the document holds the data itself
  return WithLastComponent(doc.fid->file, doc.fid->docName);
}

// Not free of side effects: SetDescription may update the descriptor's phases and starting ppm.
// Optional entries are left out when empty, since reading then uses the defaults, but the axis
// order and window state are always written because RestoreDocument reports them as skipped when
// absent.
PValue DocumentToProperty(NMRdocument& doc) {
  PValue d = PValue::Dict();
  const bool simulation = doc.fid && doc.fid->numberType == kSimulation;
  SetVersions(d, simulation);
  SetDescription(doc, d);
  if (doc.plan && !simulation) {
    PValue plan = StoreHistory(*doc.plan);
    if (plan.size() > 0) d.set("processing parameters", std::move(plan));
  }
  StoreIntegrals(doc.integrals, d);
  PutOrKeep(doc, d, "observed peaks", Hooks().relaxToProperty);
  if (PValue notes = LabelsToProperty(doc.notes); !notes.isNone()) d.set("clippings", std::move(notes));
  if (doc.peaks.count() > 0) d.set("peaks", PeaksToProperty(doc.peaks));
  if (PValue pages = PagesToProperty(doc); pages.size() > 0) d.set("pages", std::move(pages));
  d.set("xyz index", AxisOrder(doc.xyzIndex));
  if (doc.performed != 0) d.set("performed processing", PerformedToProperty(doc.performed));
  SetLinks(doc, d);
  // Without a window the hook is replaced by an empty function, so the entry kept at reading is
  // written back. RestoreDocument applies the same condition, and the two must stay in step.
  PutOrKeep(doc, d, "multiplets",
            doc.window ? Hooks().multipletsToProperty : std::function<std::optional<PValue>(NMRdocument&)>());
  if (doc.flags & kDocRunInternalScript) d.set("run internal script", PValue::Boolean(true));
  d.set("window state", WindowStateToProperty(doc));
  return d;
}

bool SaveDocument(NMRdocument& doc) {
  // Written by a newer version: left as that version wrote it.
  if (doc.flags & kDocReadOnly) return true;
  const std::string path = SavedDocumentPath(doc);
  if (path.empty()) {
    RunSimpleAlert("Failed to Create the File", "system error " + std::to_string(ENOENT));
    return false;
  }
  return WriteDocument(path, DocumentToProperty(doc));
}

// Reports failure only through the returned error number, without an alert; a document without a
// spectrum gives EINVAL. The plan, performed word, integrals, peaks and notes are not written, so
// the file describes the points as finished data.
int StoreBigList(NMRdocument& doc, int /*flag*/, const std::string& path) {
  if (!doc.spectrum) return EINVAL;
  const Spectrum& s = *doc.spectrum;
  PValue d = PValue::Dict();
  SetVersions(d, false);
  PValue sp = PValue::Dict();
  sp.set("block size", PValue::Integer(0));
  sp.set("type of numbers", PValue::String("floats"));
  sp.set("raw data file", PValue::String("data"));
  sp.set("header size", PValue::Integer(0));
  sp.set("block header", PValue::Integer(0));
  PValue coordinates = PValue::Array();
  // All four frames are written, including index 0. The FT preferences come from the descriptor,
  // or are 0 without one, while the remaining keys come from the current spectrum.
  for (int f = 0; f <= 3; ++f) {
    PValue frame = PValue::Dict();
    frame.set("f-index", PValue::Integer(f));
    frame.set("FT preferences", PValue::Integer(doc.fid ? doc.fid->FTpref[f] : 0));
    const PValue keys = FrameToProperty(s.frame[f]);
    for (const auto& [key, value] : keys.items()) frame.set(key, value);
    coordinates.append(std::move(frame));
  }
  sp.set("NMR coordinates", std::move(coordinates));
  sp.set("provenance", PValue::String("Vosk"));
  // These fixed entries must match how the "data" file is written: real little-endian floats with
  // no file or block headers.
  sp.set("little endian", PValue::Boolean(true));
  sp.set("real only", PValue::Boolean(true));
  sp.set("highest t-index", PValue::Integer(0));
  sp.set("x index", PValue::Integer(s.Xindex));
  sp.set("y index", PValue::Integer(s.Yindex));
  d.set("spectroscopy", std::move(sp));
  if (PValue pages = PagesToProperty(doc); pages.size() > 0) d.set("pages", std::move(pages));
  d.set("xyz index", AxisOrder(doc.xyzIndex));
  d.set("window state", WindowStateToProperty(doc));
  std::string xml = PlistToXML(d);
  errno = 0;
  if (!xml.empty() && WriteFileAtomically(path, xml)) return 0;
  return errno != 0 ? errno : EIO;
}
