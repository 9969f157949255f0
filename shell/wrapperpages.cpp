// The page, view, colour, clipboard and tool actions of a document window.
#include <algorithm>

#include "core/integrals.h"
#include "core/peaks.h"
#include "core/readouts.h"
#include "document/brokenaxis.h"
#include "document/clipboard.h"
#include "document/documenthooks.h"
#include "document/documentwindow.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "document/pageplist.h"
#include "shell/wrapperactions.h"
#include "shell/wrapperhooks.h"

namespace {

// Calling an empty std::function throws, so a launcher that is not installed is skipped silently
// here. A launcher's result is dropped; one whose answer matters is called directly, as DrawerOpen
// does.
template <class F, class... Args>
void Launch(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

// The pointer aims into the page's layouts vector, so it must not be kept across a change of page
// or of that vector. Null without a page or without plots.
Layout* MainPlot(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

bool HasDrawerAndPlan(const NMRdocument& doc) { return doc.drawer && doc.plan; }

bool DrawerOpen(NMRdocument& doc) { return ShellHooks().drawerOpen && ShellHooks().drawerOpen(doc); }

// The undo state is taken before the page changes. Split tags count from 550, so 552 passes 2 to
// SplitPlot; the last branch serves FixInset.
void PageCommand(NMRdocument& doc, WrapperAction a, int tag) {
  if (!doc.page) return;
  MakeUndoable(doc);
  if (a == WrapperAction::RemoveInsets) {
    RemoveInsets(*doc.page);
    Refresh(doc, 3);
  } else if (a == WrapperAction::SplitPlot) {
    SplitPlot(*doc.page, tag - kSplitPlotBase);
    Refresh(doc, 3);
  } else {
    Launch(ShellHooks().fixSelection);
    Refresh(doc, 1);
  }
}

void FullMonitor(NMRdocument& doc) {
  Layout* main = MainPlot(doc);
  if (!main) return;
  Spectrum& s = *doc.spectrum;
  MakeUndoable(doc);
  // The scales are widened before the selection is made and processed, so both work on the full
  // plot.
  SetFullScale(main->X, s.frame[s.Xindex]);
  if (s.Yindex > s.level) SetFullScale(main->Y, s.frame[s.Yindex]);
  CleanLayout(*main);
  if (doc.selectionState != 1) SelectAll(doc);
  Launch(ShellHooks().processSelection, doc, 3, 0);
  Launch(ShellHooks().doubleView, s.Yindex == 0);
  // Tool 3 is the one the menu item with tag 853 selects.
  hook::SetTool(doc, 3);
}

void SaveFormat(NMRdocument& doc) {
  if (!doc.page) return;
  PValue format = PageToProperty(*doc.page);
  format.set("bidimensional", PValue::Boolean(doc.spectrum->Yindex > 0));
  const Layout* main = MainPlot(doc);
  // Notes belong to the document rather than the page, so they are added separately, and only
  // while the main plot shows them.
  if (main && (main->mode & kModeNotes)) StoreDocNotes(doc.notes, format);
  Launch(ShellHooks().addNewFormat, format);
}

void CopyIntegrals(NMRdocument& doc) {
  std::vector<Spectrum*> spectra;
  std::vector<std::string> names;
  std::vector<double> amplifications;
  if (ShellHooks().getNamedSpectra) ShellHooks().getNamedSpectra(doc, spectra, names, amplifications);
  // Also reached when an installed launcher finds nothing. The three lists run in parallel, so
  // they are filled together with one entry each.
  if (spectra.empty()) {
    spectra = {doc.spectrum.get()};
    names = {CopyDocumentTitle(doc)};
    amplifications = {1};
  }
  CopyIntList(spectra, doc.integrals, names, amplifications, doc.page ? doc.page->normalization : 1, false);
}

void CopyPeaks(NMRdocument& doc) {
  const Layout* main = MainPlot(doc);
  CopyPeakList(*doc.spectrum, doc.peaks, main && (main->mode & kModeShowWidths));
}

// The J manager and the relaxation tabulator share the auxiliary-window field.
void AuxiliaryWindow(NMRdocument& doc, bool jManager) {
  // The multiplet list is created before the J manager is launched and stays if it already exists.
  if (jManager && !doc.multiplets) doc.multiplets.emplace();
  if (doc.auxiliaryWindow) {
    // The flag tells which of the two tools holds the shared field: the same tool is brought up
    // again, the other is closed to make room.
    const bool isJ = doc.flags & kDocJManager;
    if (isJ == jManager)
      doc.auxiliaryWindow->showNow();
    else
      CloseWindow(doc.auxiliaryWindow);
  }
  // Still set after showing the existing window, or if the close did not clear the field;
  // launching then would put two tools on one field.
  if (doc.auxiliaryWindow) return;
  Launch(jManager ? ShellHooks().newJManager : ShellHooks().newRelaxManager, doc);
}

void FreeSize(NMRdocument& doc, WrapperUI& ui) {
  // Leaving free size needs a page set-up. Without one the sheet runs first and the flag stays;
  // pageLayoutDidEnd clears it on acceptance, so cancelling keeps free size.
  if ((doc.flags & kDocFreeSize) && !doc.printInfo) {
    ui.runPageLayout();
    return;
  }
  doc.flags ^= kDocFreeSize;
  AdjustWindow(doc);
  Refresh(doc, 3);
}

}  // namespace

void DeletePagesCommand(NMRdocument& doc, int tag) {
  const int current = doc.pageNumber, pages = NumberOfPages(doc);
  if (current < 1 || current > pages) return;
  // Page numbers index doc.pages directly and slot 0 is never touched. On page 3 of 5, tag 303
  // gives first 1 and count 2 (pages 1 and 2); otherwise first is 4 and count 2 (pages 4 and 5).
  const int first = tag == 303 ? 1 : current + 1;
  const int count = tag == 303 ? current - 1 : pages - current;
  if (count <= 0) return;
  // Disposing takes ownership and leaves null slots, which the erase then removes in one go. The
  // current page is outside the range, and its Page object does not move, so doc.page stays valid.
  for (int p = first; p < first + count; ++p) DisposePage(std::move(doc.pages[static_cast<size_t>(p)]));
  doc.pages.erase(doc.pages.begin() + first, doc.pages.begin() + first + count);
  if (tag == 303) doc.pageNumber = 1;
  if (HasDrawerAndPlan(doc)) {
    Launch(ShellHooks().removeMiniatures, doc, first, count);
    if (DrawerOpen(doc)) Launch(ShellHooks().fillMiniatures, doc);
  }
  Refresh(doc, 3);
}

void DeletePageCommand(NMRdocument& doc) {
  const int current = doc.pageNumber;
  if (current < 1 || current > NumberOfPages(doc)) return;
  // Cleared before the page is disposed of, or doc.page would dangle.
  if (doc.page == doc.pages[static_cast<size_t>(current)].get()) doc.page = nullptr;
  DisposePage(std::move(doc.pages[static_cast<size_t>(current)]));
  doc.pages.erase(doc.pages.begin() + current);
  if (NumberOfPages(doc) > 0) {
    if (HasDrawerAndPlan(doc)) Launch(ShellHooks().removeMiniatures, doc, current, 1);
    // The following page slides into the freed number, so the number changes only when the last
    // page went: deleting page 2 of 3 stays at 2, deleting page 3 of 3 steps back to 2.
    if (doc.pageNumber > NumberOfPages(doc)) doc.pageNumber = static_cast<int16_t>(doc.pageNumber - 1);
  } else {
    // A document keeps at least one page: deleting the only one puts a generic page in its place,
    // as page 1.
    std::unique_ptr<Page> generic = CreateGenericPage(doc.spectrum->Yindex > 0, doc.pageWidth, doc.pageHeight,
                                                      doc.fid ? FidDimensionality(*doc.fid) : 1);
    if (!generic) return;
    doc.page = generic.get();
    doc.pages.push_back(std::move(generic));
    doc.pageNumber = 1;
  }
  TurnPage(doc, doc.pageNumber);
}

void ShowHideCommand(NMRdocument& doc, int tag) {
  Layout* main = MainPlot(doc);
  if (!main) return;
  switch (tag) {
    case 505:
      // The hidden bit is cleared whichever way the toggle goes, so it does not outlast the
      // command.
      main->mode &= ~uint32_t(kModeIntegralValuesHidden);
      main->mode ^= kModeIntegralValues;
      break;
    case 506: main->mode ^= kModeIntegralCurves; break;
    case 511: main->mode ^= kModeFrequencies; break;
    case 513: main->mode ^= kModeLabels; break;
    case 514: main->mode ^= kModeNotes; break;
    default: break;
  }
  // State 2 is a selection of labels or notes. It is dropped once neither kind is shown; hiding
  // labels while notes remain visible keeps it.
  if (doc.selectionState == 2 && !(main->mode & (kModeLabels | kModeNotes))) doc.selectionState = 0;
  Refresh(doc, 5);
}

void PlotModeCommand(NMRdocument& doc, int tag) {
  Layout* main = MainPlot(doc);
  if (!main) return;
  uint32_t mode = 0;
  // Tags 406 to 411 become modes 1 to 6, so 408 gives 3; 405 and other tags leave mode 0.
  if (tag >= 406 && tag <= 411) mode = static_cast<uint32_t>(tag - 405);
  if (tag == 410 || tag == 411) JoinAllFragments(*main);
  // Only the plot mode bits are replaced; the show and hide bits in the same word survive.
  main->mode = (main->mode & ~uint32_t(kPlotModeMask)) | mode;
  Refresh(doc, 7);
}

// With labels or notes selected, only they are recoloured and the index is ignored. Otherwise the
// page and the spectrum both take the colour, to stay in step; index 0 means color1, another index
// color2.
void SetColorCommand(NMRdocument& doc, const RGBColor& colour, int index) {
  if (doc.selectionState == 2) {
    ChangeLabelsColor(doc.notes, &colour);
  } else if (doc.page) {
    (index == 0 ? doc.page->color1 : doc.page->color2) = colour;
    SetSpectrumColor(*doc.spectrum, index, colour);
  }
  Refresh(doc, 1);
}

void LevelsAndColorsCommand(NMRdocument& doc, WrapperUI& ui) {
  RGBColor colour;
  if (doc.selectionState == 2) {
    // Passing no colour uses the call as a query: the note it returns supplies the panel's
    // starting colour.
    const Note* first = ChangeLabelsColor(doc.notes, nullptr);
    if (!first) return;
    colour = first->color;
  } else {
    const Layout* main = MainPlot(doc);
    if (!main) return;
    // These plots go to the sheet. A plain 1D plot needs one colour, color1, which is also what
    // the panel changes through SetColorCommand with index 0.
    if (main->is2D() || (main->mode & kModeIntegralCurves)) {
      Launch(ShellHooks().levelsAndColorsSheet, doc);
      return;
    }
    colour = doc.page->color1;
  }
  ui.toggleColorPanel(colour);
}

// The result only shrinks the proposal. For a 600 by 800 page r is 0.75: 900 by 800 is too wide
// and becomes 600 by 800, while 300 by 800 becomes 300 by 400. A page size that is not positive
// has no usable proportions, so the proposal passes unchanged.
ContentSize ConstrainedContentSize(const NMRdocument& doc, ContentSize proposed) {
  if ((doc.flags & kDocFreeSize) || doc.pageWidth <= 0 || doc.pageHeight <= 0) return proposed;
  const double r = double(doc.pageWidth) / doc.pageHeight;
  if (proposed.width > r * proposed.height)
    proposed.width = r * proposed.height;
  else
    proposed.height = proposed.width / r;
  return proposed;
}

// False means the action belongs to another group. True means it was dispatched, even if the
// command found nothing to do, such as copying without a page.
bool RunPageAndViewAction(NMRdocument& doc, WrapperAction a, ActionSender sender, WrapperUI& ui) {
  using A = WrapperAction;
  switch (a) {
    case A::RemoveInsets: case A::SplitPlot: case A::FixInset: PageCommand(doc, a, sender.tag); break;
    case A::FullMonitor: FullMonitor(doc); break;
    case A::Full: DoFull(doc); break;
    case A::SaveFormat: SaveFormat(doc); break;
    case A::PlotMode: PlotModeCommand(doc, sender.tag); break;
    case A::ShowHide: ShowHideCommand(doc, sender.tag); break;
    case A::LevelsAndColors: LevelsAndColorsCommand(doc, ui); break;
    case A::Overlay: Launch(ShellHooks().overlayManager); break;
    case A::AxesAndScales: Launch(ShellHooks().doScales, doc, -1); break;
    // Tag 353 turns to page 3.
    case A::TurnPage: TurnPage(doc, sender.tag - kPageItemBase); break;
    case A::DeletePages: DeletePagesCommand(doc, sender.tag); break;
    case A::DeletePage: DeletePageCommand(doc); break;
    case A::ToggleDrawer: ToggleMiniatures(doc); break;
    case A::CopyPage: if (doc.page) CopyPage(PageToProperty(*doc.page), doc.spectrum->Yindex > 0); break;
    case A::CopyIntegrals: CopyIntegrals(doc); break;
    case A::CopyPeakList: CopyPeaks(doc); break;
    case A::OpenJmanager: AuxiliaryWindow(doc, true); break;
    case A::Tabulator: AuxiliaryWindow(doc, false); break;
    case A::FreeSize: FreeSize(doc, ui); break;
    case A::SetTool: hook::SetTool(doc, sender.tag - kToolItemBase); break;
    default: return false;
  }
  return true;
}
