// The manager's lifecycle, the window seam and the attachment of open documents.
#include <algorithm>
#include <utility>

#include "crosspeaks/cpmfile.h"
#include "crosspeaks/crosspeaks.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "import/importhooks.h"
#include "platform/atomicfile.h"
#include "platform/services.h"
#include "platform/userdefaults.h"

std::unique_ptr<CrossPeaksManager> gCPM;

namespace {

constexpr const char* kHideAssignments = "CPM hide assignments";
constexpr const char* kHideResonances = "CPM hide resonances";
constexpr const char* kHideSections = "CPM hide sections";
// A manager file is a small text; anything larger is not one.
constexpr uint64_t kLargestManagerFile = uint64_t(1) << 30;

// A function-local static is built on first use, so hooks can be set from another file's static
// initialisation.
CPMWindowHooks& WindowHooks() {
  static CPMWindowHooks hooks;
  return hooks;
}

std::unique_ptr<CrossPeaksManager> EmptyManager() {
  auto m = std::make_unique<CrossPeaksManager>();
  const DefaultsStore& defaults = StandardUserDefaults();
  // The preferences are stored as "hide", so a key that was never written gives false and the item
  // is shown.
  m->showAss = !defaults.boolForKey(kHideAssignments).value_or(false);
  m->showRes = !defaults.boolForKey(kHideResonances).value_or(false);
  m->showSect = !defaults.boolForKey(kHideSections).value_or(false);
  std::copy(std::begin(kDefaultFittingOptions), std::end(kDefaultFittingOptions), m->options);
  return m;
}

}  // namespace

int ClassOfMass(int mass) { return mass == 0 ? -1 : mass == 1 ? 0 : mass == 13 ? 1 : 2; }
int IsotopeOfClass(int nucleusClass) { return nucleusClass == 0 ? 1 : nucleusClass == 1 ? 13 : 15; }
// The class survives a save but the isotope need not: mass 31 is class 2, is written as 15 and
// reads back as class 2.
int ClassOfIsotope(int64_t isotope) { return isotope == 1 ? 0 : isotope == 13 ? 1 : 2; }

// Works only for an entry inside a CrossPeak whose which equals its array position: for which = 1
// it steps back one entry to reach the start of the pair.
CrossPeak& PeakOf(CPEntry& entry) {
  // entry[0] is the first member of the pair.
  return *reinterpret_cast<CrossPeak*>(&entry - entry.which);
}

// Returns the previous hooks, so a caller can put them back later.
CPMWindowHooks SetCPMWindowHooks(CPMWindowHooks hooks) { return std::exchange(WindowHooks(), std::move(hooks)); }

void CreateCPMWindow(CrossPeaksManager& manager) {
  manager.window = true;
  if (WindowHooks().create) WindowHooks().create(manager);
}

void SetCPMDirty(bool dirty) {
  if (!gCPM) return;
  gCPM->edited = dirty;
  if (WindowHooks().setEdited) WindowHooks().setEdited(*gCPM, dirty);
}

int NewCrossPeaksManager(const std::optional<std::string>& path) {
  // Without a path the refusal is silent; the alert is only for a file that was asked for.
  if (gCPM) {
    if (path) RunSimpleAlert("Can't Open more than one Manager", "Close the current Cross Peaks Manager first.");
    return 0;
  }
  std::unique_ptr<CrossPeaksManager> m = EmptyManager();
  if (path) {
    std::string text;
    if (!ReadWholeFile(*path, text, kLargestManagerFile)) return 0;
    std::optional<PValue> root = PlistFromXML(text);
    if (!root || !root->isDict()) return 0;
    // The path must be set before the property list is read, because the experiment paths are
    // resolved against it.
    m->path = *path;
    ManagerFromProperty(*m, *root);
  }
  // Handed over only once reading and parsing have succeeded, so the early returns above leave no
  // half-filled manager behind.
  gCPM = std::move(m);
  if (path) {
    // Open documents of its experiments become managed.
    for (auto& e : gCPM->experiments) {
      for (NMRdocument* doc : gDocuments) {
        if (doc->flags & kDocDisposed || DocumentPath(*doc) != e->path) continue;
        // Set before FillManagedDoc, which does nothing for an experiment without a document.
        e->document = doc;
        FillManagedDoc(*e);
        Refresh(*doc, 3);
      }
    }
  }
  CreateCPMWindow(*gCPM);
  return 1;
}

void DisposeCPM() {
  if (!gCPM) return;
  CrossPeaksManager& m = *gCPM;
  while (!m.experiments.empty()) {
    std::unique_ptr<ManagedExperiment> e = std::move(m.experiments.back());
    m.experiments.pop_back();
    // Without dispose the resonances keep pointers to the freed entries until gCPM is reset below,
    // so nothing in between may follow them.
    ForgetManagedDoc(std::move(e), false);
  }
  // Written before a revert, whose EmptyManager reads these keys again; the display choices thus
  // survive it, while unsaved edits do not.
  DefaultsStore& defaults = StandardUserDefaults();
  defaults.setBool(kHideAssignments, !m.showAss);
  defaults.setBool(kHideResonances, !m.showRes);
  defaults.setBool(kHideSections, !m.showSect);
  const bool revert = m.selected == kRevertRequest && !m.path.empty();
  // Copied because the reset frees the manager that holds it. The reset has to come first, since
  // NewCrossPeaksManager refuses while gCPM is set.
  const std::string path = m.path;
  gCPM.reset();
  if (revert) NewCrossPeaksManager(path);
}

void FillManagedDoc(ManagedExperiment& e) {
  if (!e.document) return;
  NMRdocument& doc = *e.document;
  int count = 0;
  if (doc.fid) {
    for (int d = 1; d <= 3; ++d) {
      const int c = ClassOfMass(doc.fid->frame[d].mass);
      // A dimension of mass 0 keeps its old class value and is not counted: masses 1, 15, 0 give a
      // count of 2, classes 0 and 2, and leave dimensions[3] untouched.
      if (c < 0) continue;
      e.dimensions[d] = static_cast<uint8_t>(c);
      ++count;
    }
  }
  e.dimensions[0] = static_cast<uint8_t>(count);
  doc.flags |= kDocManaged;
}

void ForgetManagedDoc(std::unique_ptr<ManagedExperiment> e, bool dispose) {
  if (!e) return;
  while (!e->crossPeaks.empty()) {
    // Taken out of the list first, as DisposeAssignment expects a peak that is no longer listed.
    std::unique_ptr<CrossPeak> peak = std::move(e->crossPeaks.back());
    e->crossPeaks.pop_back();
    // Without dispose the peak is freed as it is: the caller frees the resonances too.
    if (dispose) DisposeAssignment(std::move(peak));
  }
  if (e->document) {
    e->document->flags &= static_cast<uint16_t>(~kDocManaged);
    if (dispose) Refresh(*e->document, 1);
  }
}

void ReleaseManagedDoc(NMRdocument& doc) {
  if (!gCPM) return;
  // Only the link is cut; the experiment and its peaks stay in the manager and can be attached to
  // a document again.
  for (auto& e : gCPM->experiments)
    if (e->document == &doc) e->document = nullptr;
}

ManagedExperiment* ManagerOf(const NMRdocument& doc) {
  if (!gCPM) return nullptr;
  for (auto it = gCPM->experiments.rbegin(); it != gCPM->experiments.rend(); ++it)
    if ((*it)->document == &doc) return it->get();
  return nullptr;
}

ManagedExperiment* FrontManagedDoc() {
  // The first document with the flag decides: if no experiment shows it, the result is null and
  // later documents are not tried.
  for (NMRdocument* doc : gDocuments)
    if (doc->flags & kDocManaged) return ManagerOf(*doc);
  return nullptr;
}

void InstallCrossPeaksHooks() {
  // A refused second manager has had its alert: the file counts as handled, so that detection
  // adds no "Failed to Read the file".
  SetCrossPeaksManagerOpener([](const std::string& path) {
    // With no manager open this is false, so a file that cannot be read makes the opener return
    // false.
    const bool refused = gCPM != nullptr;
    return NewCrossPeaksManager(path) == 1 || refused;
  });
  Hooks().unManageDocument = ReleaseManagedDoc;
}
