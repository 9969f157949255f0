/*
 * Decides whether a menu item of a document window is enabled, ticked or retitled. ValidateMenuTag
 * rejects an unusable document, condenses the rest into a DocState, and Rule sends the tag by its
 * hundreds digit to one group function. That function returns the enabled state and writes tick
 * and title into the WrapperItemState as it goes, so these survive when the item ends up disabled.
 * A second gate then checks that the launcher behind the item is installed. Tags without a rule of
 * their own come out enabled as far as the document is concerned.
 */
#include "shell/wrappervalidation.h"

#include "core/plan.h"
#include "core/refdeconv.h"
#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/tool.h"
#include "shell/wrapperhooks.h"

namespace {

// What the rules ask of the document, computed once per item.
struct DocState {
  NMRdocument& doc;
  const Spectrum& s;
  // Null when there is no page or the page has no layouts; shows() and notFullScale() then answer
  // false.
  const Layout* main;
  // twoD tests Yindex > 0 and threeD tests Zindex != 0 independently, so a spectrum with both set
  // counts as both. Rules meant for plain 2D must exclude threeD, as symmetrizable() does.
  bool transformed, twoD, threeD, oneD, fileData, derived, realData;

  // Dereferences d.spectrum at once, so the caller must have checked that it is not null. The
  // object keeps references and a raw layout pointer into the document and must not outlive it or
  // a change of its layouts.
  explicit DocState(NMRdocument& d)
      : doc(d),
        s(*d.spectrum),
        main(d.page && !d.page->layouts.empty() ? &d.page->layouts.front() : nullptr),
        transformed(s.level == 0),
        twoD(s.Yindex > 0),
        threeD(s.Zindex != 0),
        oneD(s.Yindex <= 0),
        fileData(d.fid && d.fid->numberType < 8),
        derived(s.father != nullptr),
        realData(!s.Rdata.empty()) {}

  bool shows(uint32_t bit) const { return main && (main->mode & bit); }
  bool hasPeaks() const { return doc.peaks.count() > 0; }
  bool hasNotes() const { return !doc.notes.empty(); }
  // The search starts at guest index 0, so one 1D spectrum anywhere among the guests is enough.
  bool has1DGuest() const { return doc.guests && GetFirst1DSpectrum(*doc.guests, 0) != nullptr; }
  bool symmetrizable() const { return !threeD && twoD && transformed; }
  bool sizesDiffer() const { return s.frame[1].pts != s.frame[2].pts; }
  // True as soon as one axis shows less than its full range. Y is looked at just for twoD, since
  // frame[s.Yindex] has no meaning when Yindex is not positive.
  bool notFullScale() const {
    if (!main) return false;
    if (!AlreadyFullScale(main->X, s.frame[s.Xindex])) return true;
    return twoD && !AlreadyFullScale(main->Y, s.frame[s.Yindex]);
  }
};

bool Simulation(const NMRdocument& doc) { return !doc.plan.has_value(); }

// Making the item checkable even when it is off lets the window clear an old tick.
void Tick(WrapperItemState& st, bool on) {
  st.checkable = true;
  st.checked = on;
}

// Groups 100 and 200.
bool DocumentItem(const DocState& d, int t, WrapperItemState& st) {
  const FID* fid = d.doc.fid.get();
  switch (t) {
    case 108: return d.fileData;
    case 109: case 110: case 111:
      // A 2D document needs at least one X or Y mark for these three; a 3D one needs none.
      return d.threeD || (d.twoD && (!d.doc.xMarks.empty() || !d.doc.yMarks.empty()));
    case 113: return fid && !(fid->flags & kFIDNoFile);
    case 114: Tick(st, d.doc.flags & kDocFreeSize); return true;
    case 209: return fid && !(fid->flags & kFIDLooseNativeFile);
    case 251: return d.hasPeaks();
    case 252: return d.transformed && !d.doc.integrals.empty();
    case 254: return d.doc.plan && !d.doc.plan->empty();
    default: return true;
  }
}

bool PageItem(const DocState& d, int t, WrapperItemState& st) {
  const int current = d.doc.pageNumber;
  // With page 2 current, tag 352 gets the tick and 351 is made checkable but left unticked. This
  // runs before the derived test, which would otherwise return without setting the tick.
  if (t > kPageItemBase) Tick(st, t == kPageItemBase + current);  // ticked, also while an extract shows
  if (d.derived) return false;
  switch (t) {
    case 302: return d.transformed && d.doc.plan.has_value();
    // Pages count from 1: on page 1 of 3, 303 is disabled and 305 enabled; on page 3 it is the
    // reverse.
    case 303: return current > 1;
    case 305: return NumberOfPages(d.doc) > current;
    default: return true;
  }
}

bool ViewItem(const DocState& d, int t, WrapperItemState& st) {
  const bool values = d.shows(kModeIntegralValues);
  switch (t) {
    case 501: return d.s.Xindex > d.s.level && d.notFullScale();
    // The hook is tested before it is called, because calling an empty std::function throws. An
    // absent hook disables the item.
    case 503: return ShellHooks().fixableSelection && ShellHooks().fixableSelection(d.doc);
    case 504:
      // The title is chosen before the enabled test, so it is right even when a single layout
      // leaves the item disabled.
      st.title = d.doc.page && d.doc.page->insetMode ? "Remove This Plot" : "Remove Insets";
      return d.doc.page && d.doc.page->layouts.size() > 1;
    case 505: Tick(st, values); return d.transformed;
    // Integral curves depend on the integral values being shown: switching the values off disables
    // this item, though its tick still reflects the mode bit.
    case 506: Tick(st, d.shows(kModeIntegralCurves)); return d.oneD && d.transformed && values;
    case 507: case 508: return d.oneD && d.transformed && d.realData;
    case 509: return d.transformed && values && !d.doc.integrals.empty();
    case 510: return d.oneD && d.transformed;
    case 511: Tick(st, d.shows(kModeFrequencies)); return d.transformed && d.hasPeaks();
    case 512: return d.transformed && d.hasPeaks() && d.shows(kModeFrequencies);
    case 513: Tick(st, d.shows(kModeLabels)); return d.transformed && d.hasNotes();
    case 514: Tick(st, d.shows(kModeNotes)); return d.transformed && d.hasNotes();
    default: return d.transformed;
  }
}

bool ProcessItem(const DocState& d, int t, WrapperItemState& st) {
  const Spectrum& s = d.s;
  // Phasing needs the imaginary part, so a spectrum flagged as real or as magnitude is excluded.
  const bool phaseable = d.transformed && !(s.flags & (kSpecReal | kSpecMagnitude));
  const bool notComputed = !(s.flags & kSpecComputed);
  switch (t) {
    case 601: case 602: case 605: case 606: return s.level > 0;
    case 622: return true;
    case 603:
      // Besides real 1D data and an fid with a nonzero tIndex, a derived spectrum needs a father
      // whose level is at least this spectrum's Xindex. With Xindex 1, a father at level 0
      // disables the item.
      return d.oneD && d.transformed && d.realData && d.doc.fid && d.doc.fid->tIndex != 0 &&
             (!s.father || s.father->level >= s.Xindex);
    // Either a selection in state 1 or an already stored reference of nonzero size is enough.
    case 604: return d.oneD && d.transformed && (d.doc.selectionState == 1 || RefDeconvSize() > 0);
    case 608: return phaseable;
    // A 3D document passes whatever its level and flags; others follow the rule of 608.
    case 609: return d.threeD || phaseable;
    case 610: Tick(st, s.flags & kSpecMagnitude); return d.transformed && s.hasImaginary();
    case 611: case 612: case 619: return d.transformed && d.fileData && notComputed;
    case 614: case 618: return d.transformed && d.fileData;
    case 615: return d.oneD && s.poly != nullptr;
    case 616:
      st.title = s.hasImaginary() ? "Make Real" : "Make Complex";
      return d.realData && d.fileData;
    case 617: case 661: case 662: case 663: return d.twoD && d.transformed;
    case 651: case 654: case 655: return d.symmetrizable();
    case 652: return d.symmetrizable() && d.sizesDiffer();
    case 653:
      // Once tilting has been performed the item stays ticked but can't be chosen again.
      Tick(st, d.doc.performed & kPerformedTilting);
      return d.symmetrizable() && d.sizesDiffer() && !(d.doc.performed & kPerformedTilting);
    case 656:
      // The second entry of gDocuments has to exist, be non-null and be two-dimensional, while
      // this document itself must be symmetrizable. The size test comes first to keep the index in
      // range.
      return gDocuments.size() >= 2 && gDocuments[1] && Dimensionality(*gDocuments[1]) == 2 && d.symmetrizable();
    default: return true;
  }
}

bool AnalysisItem(const DocState& d, int t, WrapperItemState& st) {
  const bool sim = Simulation(d.doc);
  switch (t) {
    case 703: case 705: case 709: return sim;
    case 706: return sim && d.has1DGuest();
    case 707:
      return sim && ShellHooks().theoricHasSelection && ShellHooks().theoricHasSelection(d.doc) && d.has1DGuest();
    case 708: {
      // canExchange reports the on/off state through this reference. It starts false because the
      // hook may be absent or, with a plan present, not be called at all.
      bool on = false;
      const bool can = sim && ShellHooks().canExchange && ShellHooks().canExchange(d.doc, on);
      Tick(st, can && on);
      return can;
    }
    case 712: return d.oneD;
    case 713:
      // The plan must hold a Fourier transform step for the current X dimension; the plan pointer
      // is tested first since GetProcess takes it by reference. Data that is not 1D also needs
      // exactly one Y mark.
      return d.transformed && d.doc.selectionState == 1 && d.doc.plan &&
             GetProcess(*d.doc.plan, PlanStep::Key(d.s.Xindex, kFourierTransform)) &&
             (d.oneD || d.doc.yMarks.size() == 1);
    default: return true;
  }
}

bool ToolItem(const DocState& d, int t, WrapperItemState& st) {
  // Ticks the item of the current tool, so the tool items behave as a radio group.
  Tick(st, t == kToolItemBase + gTool);
  switch (t) {
    case 851: case 852: return d.s.Xindex > d.s.level;
    case 853: case 854: case 855: case 856: case 861: return d.transformed;
    case 858: case 859: case 860: return !d.derived && d.transformed;
    default: return true;
  }
}

bool Rule(const DocState& d, int t, WrapperItemState& st) {
  switch (t / 100) {
    case 1: case 2: return DocumentItem(d, t, st);
    case 3: return PageItem(d, t, st);
    case 4:
      // Tags 405 to 411 form a radio group indexed by plotMode(): mode 2 ticks 407. Other tags of
      // the group leave here without becoming checkable.
      if (t < 405 || t > 411) return true;
      Tick(st, d.main && t == 405 + static_cast<int>(d.main->plotMode()));
      return d.twoD && d.transformed;
    case 5: return ViewItem(d, t, st);
    case 6: return ProcessItem(d, t, st);
    case 7: return AnalysisItem(d, t, st);
    case 8: return ToolItem(d, t, st);
    default: return true;
  }
}

}  // namespace

bool ActionAvailable(WrapperAction action) {
  const WrapperHooks& h = ShellHooks();
  using A = WrapperAction;
  // An action listed here depends on an optional hook; one that is not listed needs none and falls
  // to the default. A new action with a launcher therefore needs a case, or its item stays enabled
  // with nothing to run.
  switch (action) {
    case A::Save: return bool(h.saveDocument);
    case A::Revert: return bool(h.processFile);
    case A::Overlay: return bool(h.overlayManager);
    case A::OriginalParameters: return bool(h.originalParameters);
    case A::ProcessFolder: return bool(h.launchPlanning);
    // This hook and goForChange live in the document hooks, not in the shell hooks used by the
    // other cases.
    case A::ToggleDrawer: return bool(Hooks().toggleMiniatures);
    case A::AxesAndScales: return bool(h.doScales);
    // Needs both hooks, since either one alone does not complete the action.
    case A::FullMonitor: return h.processSelection && h.doubleView;
    case A::FixInset: return bool(h.fixSelection);
    case A::OpenJmanager: return bool(h.newJManager);
    case A::Tabulator: return bool(h.newRelaxManager);
    case A::Deconvolution: return bool(h.newDeconvolution);
    case A::ReferenceDeconv: return bool(h.showRefDecDialog);
    case A::Smooth: return bool(h.smoothInteractive);
    case A::Dosy: return bool(h.monoExponentialDosy);
    case A::DosyQR: return bool(h.qrDosy);
    case A::DosyCoeff: return bool(h.diffusionCoeffDialog);
    case A::DefineSystems: return bool(Hooks().goForChange);
    case A::ListSystems: return bool(h.theoricListing);
    case A::FitToOverlay: return bool(h.launchFit);
    case A::FitLines: return bool(h.openLaocoon);
    case A::DynamicNMR: return bool(h.dynamicOnOff);
    case A::YourConstants: return bool(h.setUserConstants);
    case A::Multiplet: return bool(h.fourierMultiplet);
    case A::SaveFormat: return bool(h.addNewFormat);
    default: return true;
  }
}

WrapperItemState ValidateMenuTag(NMRdocument& doc, int tag) {
  WrapperItemState st;
  // Must precede the DocState, whose constructor dereferences the spectrum.
  if ((doc.flags & kDocDisposed) || !doc.spectrum) {
    st.enabled = false;
    return st;
  }
  DocState d(doc);
  st.enabled = Rule(d, tag, st);
  // Tag 654 is gated by its own hook instead of the action table. Both branches can just turn an
  // enabled item off, never turn a disabled one on.
  if (tag == 654) st.enabled = st.enabled && bool(ShellHooks().startInadequate);
  else st.enabled = st.enabled && ActionAvailable(ActionOfTag(tag));
  return st;
}

std::vector<PageMenuItem> PageMenuItems(const NMRdocument& doc) {
  std::vector<PageMenuItem> items;
  const int pages = NumberOfPages(doc);
  // Pages are numbered from 1 so that the tags match the comparison with pageNumber in PageItem. A
  // document with no pages gives an empty list.
  for (int p = 1; p <= pages; ++p)
    items.push_back({kPageItemBase + p, "Page " + std::to_string(p), p == doc.pageNumber});
  return items;
}
