/*
 * Forwards requests from the document core to one process-wide set of replaceable callbacks. The
 * functions in namespace hook look up the current set on each call, so a newly installed set takes
 * effect at once. An empty callback makes a void request do nothing, while requests with a result
 * fall back to a neutral value. Setting the tool and converting coordinates have working fallbacks
 * of their own.
 */
#include "document/inputhooks.h"

#include <utility>

#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/tool.h"

InputHooks& TheInputHooks() {
  static InputHooks hooks;
  return hooks;
}

// The whole set is swapped, not merged: a callback left empty in the new set is switched off even
// if the old set had it. To change one callback, edit TheInputHooks() directly; to undo an
// installation, pass the returned set back in.
InputHooks InstallInputHooks(InputHooks hooks) {
  InputHooks old = std::move(TheInputHooks());
  TheInputHooks() = std::move(hooks);
  return old;
}

namespace {

// Calling an empty std::function throws std::bad_function_call, hence the test. The callback's
// result is dropped, so hooks that return something need their own fallback.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

}  // namespace

namespace hook {

void SetTool(NMRdocument& doc, int tool) {
  // An installed hook replaces the default completely, so gTool changes only if the hook sets it.
  if (TheInputHooks().setTool) return TheInputHooks().setTool(doc, tool);
  gTool = tool;
}

void SetToolCursor(int cursor) { Call(TheInputHooks().setCursor, cursor); }

DocPoint DocCoordsFromViewCoords(NMRdocument& doc, PagePoint& view, bool skew) {
  if (TheInputHooks().docCoordsFromViewCoords) return TheInputHooks().docCoordsFromViewCoords(doc, view, skew);
  DocPoint p;
  // A zoom of 0 or less counts as 1, which keeps the divisions below finite. At zoom 2, a view x
  // of 300 becomes page x 150.
  const double zoom = doc.zoom > 0 ? doc.zoom : 1;
  p.page = {view.x / zoom, view.y / zoom};
  // Without a page or layout both ppm values stay 0. This fallback ignores skew, leaves view as it
  // came and reports no marks (-1).
  if (doc.page && !doc.page->layouts.empty()) {
    const Layout& L = doc.page->layouts.front();
    p.ppm[0] = DocXtoppm(L, p.page.x);
    p.ppm[1] = DocYtoppm(L, p.page.y);
  }
  return p;
}

std::optional<std::string> InfoString(NMRdocument& doc, double viewX, double viewY) {
  if (!TheInputHooks().infoString) return std::nullopt;
  return TheInputHooks().infoString(doc, viewX, viewY);
}

void FlyAwayHelp(NMRdocument& doc, bool atPoint) { Call(TheInputHooks().flyAwayHelp, doc, atPoint); }
void ModifyFirstGuest(NMRdocument& doc, float factor, int dx) { Call(TheInputHooks().modifyGuest, doc, factor, dx); }
void ParallelExtract(NMRdocument& doc, const std::vector<uint8_t>* recipe, int mode) {
  Call(TheInputHooks().parallelExtract, doc, recipe, mode);
}
void HiliteUfo(NMRdocument& doc, DrawContext& ctx) { Call(TheInputHooks().hiliteUfo, doc, ctx); }
void SelectPlane(NMRdocument& doc) { Call(TheInputHooks().selectPlane, doc); }
void NextDocument(bool second) { Call(TheInputHooks().nextDocument, second); }
void SwapMonitor(NMRdocument& doc) { Call(TheInputHooks().swapMonitor, doc); }
void TileAndSynch(NMRdocument& doc) { Call(TheInputHooks().tileAndSynch, doc); }
void ShowLegendaDialog(NMRdocument& doc) { Call(TheInputHooks().showLegendaDialog, doc); }
void NoteFromTip(NMRdocument& doc) { Call(TheInputHooks().noteFromTip, doc); }
void OpenHelpPage(const std::string& page) { Call(TheInputHooks().openHelp, page); }
void DoScales(NMRdocument& doc, int tab) { Call(TheInputHooks().doScales, doc, tab); }

PageRect GetAdjustedPageRect(NMRdocument& doc) {
  return TheInputHooks().getAdjustedPageRect ? TheInputHooks().getAdjustedPageRect(doc) : PageRect{};
}

PageRect AvailableSpace(const PageRect& window) {
  return TheInputHooks().availableSpace ? TheInputHooks().availableSpace(window) : PageRect{};
}

void UpdateMiniature(NMRdocument& doc, int pageNumber) { Call(TheInputHooks().updateMiniature, doc, pageNumber); }
void CreateMiniatures(NMRdocument& doc) { Call(TheInputHooks().createMiniatures, doc); }
void ExtractJs(NMRdocument& doc) { Call(TheInputHooks().extractJs, doc); }
void OMUpdate(NMRdocument& doc) { Call(TheInputHooks().omUpdate, doc); }

bool MultipletSelected(NMRdocument& doc, const Multiplet& m) {
  // The && supplies the default: without a hook the answer is false and nothing is called.
  return TheInputHooks().multipletSelected && TheInputHooks().multipletSelected(doc, m);
}

bool MarriedX(NMRdocument& doc, PagePoint ppm) { return TheInputHooks().marriedX && TheInputHooks().marriedX(doc, ppm); }
void UniversalX(NMRdocument& doc, PagePoint ppm) { Call(TheInputHooks().universalX, doc, ppm); }
bool CPMCrossHairOn(NMRdocument& doc) { return TheInputHooks().cpmCrossHairOn && TheInputHooks().cpmCrossHairOn(doc); }
void CPMCrossHair(NMRdocument& doc, DrawContext& ctx, PagePoint page) { Call(TheInputHooks().cpmCrossHair, doc, ctx, page); }

}  // namespace hook
