// What the keys, the wheel, the contextual menu, extraction and the overlay reach outside the
// document core: the tools and their read-outs, guests, the application
// shell (documents, monitor, tiling, dialogs, screens, miniatures), the multiplet manager, linked
// cursors and the cross peaks manager. Each subsystem installs its hooks when it starts; until
// then a hook does nothing, so that documents work headless and tests can record the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/page.h"

struct NMRdocument;
struct Multiplet;
class DrawContext;

// A view point converted to the page: the page point, its ppm (an intensity on the vertical axis
// of a 1D plot) and the indexes of the x and y marks under it (-1 for none).
struct DocPoint {
  PagePoint page;
  double ppm[2] = {0, 0};
  int mark[2] = {-1, -1};
};

struct InputHooks {
  // ---- tools ----
  std::function<void(NMRdocument&, int tool)> setTool;
  std::function<void(int cursor)> setCursor;
  // The view point may be clamped (written back). None: view / zoom, converted by the main layout.
  std::function<DocPoint(NMRdocument&, PagePoint& view, bool skew)> docCoordsFromViewCoords;
  std::function<std::optional<std::string>(NMRdocument&, double viewX, double viewY)> infoString;
  std::function<void(NMRdocument&, bool atPoint)> flyAwayHelp;
  // ---- guests ----
  // On the first guest: amplification × factor (a replica box grows or shrinks), moved by dx points.
  std::function<void(NMRdocument&, float factor, int dx)> modifyGuest;
  // Guests follow an extraction: a recipe, or without one 0 re-extract, 1 their old page back.
  std::function<void(NMRdocument&, const std::vector<uint8_t>* recipe, int mode)> parallelExtract;
  std::function<void(NMRdocument&, DrawContext&)> hiliteUfo;
  // ---- application shell ----
  std::function<void(NMRdocument&)> selectPlane;
  std::function<void(bool second)> nextDocument;
  std::function<void(NMRdocument&)> swapMonitor;
  std::function<void(NMRdocument&)> tileAndSynch;
  std::function<void(NMRdocument&)> showLegendaDialog;
  std::function<void(NMRdocument&)> noteFromTip;
  std::function<void(const std::string& page)> openHelp;
  std::function<void(NMRdocument&, int tab)> doScales;
  // The page rectangle of the print settings; none or 16 points or less: free size.
  std::function<PageRect(NMRdocument&)> getAdjustedPageRect;
  // The screen's visible frame less the palette; none (or empty): no limit.
  std::function<PageRect(const PageRect& window)> availableSpace;
  std::function<void(NMRdocument&, int pageNumber)> updateMiniature;
  std::function<void(NMRdocument&)> createMiniatures;
  // ---- multiplet manager, linked cursors, cross peaks manager ----
  std::function<void(NMRdocument&)> extractJs;
  std::function<void(NMRdocument&)> omUpdate;
  std::function<bool(NMRdocument&, const Multiplet&)> multipletSelected;
  // The cross-hair at a point (ppm): true when the document is linked to others.
  std::function<bool(NMRdocument&, PagePoint ppm)> marriedX;
  std::function<void(NMRdocument&, PagePoint ppm)> universalX;
  // Whether the manager's own cross-hair is on, and its part of the read-out.
  std::function<bool(NMRdocument&)> cpmCrossHairOn;
  std::function<void(NMRdocument&, DrawContext&, PagePoint page)> cpmCrossHair;
};

InputHooks& TheInputHooks();
// Installs a set and returns the previous one.
InputHooks InstallInputHooks(InputHooks hooks);

// Calls through the hooks with their defaults; in their own namespace, as the functions they stand
// for are built elsewhere under the same names.
namespace hook {
// No tool hook: the tool just becomes current.
void SetTool(NMRdocument& doc, int tool);
void SetToolCursor(int cursor);
DocPoint DocCoordsFromViewCoords(NMRdocument& doc, PagePoint& view, bool skew);
std::optional<std::string> InfoString(NMRdocument& doc, double viewX, double viewY);
void FlyAwayHelp(NMRdocument& doc, bool atPoint);
void ModifyFirstGuest(NMRdocument& doc, float factor, int dx);
void ParallelExtract(NMRdocument& doc, const std::vector<uint8_t>* recipe, int mode);
void HiliteUfo(NMRdocument& doc, DrawContext& ctx);
void SelectPlane(NMRdocument& doc);
void NextDocument(bool second);
void SwapMonitor(NMRdocument& doc);
void TileAndSynch(NMRdocument& doc);
void ShowLegendaDialog(NMRdocument& doc);
void NoteFromTip(NMRdocument& doc);
void OpenHelpPage(const std::string& page);
void DoScales(NMRdocument& doc, int tab);
PageRect GetAdjustedPageRect(NMRdocument& doc);
PageRect AvailableSpace(const PageRect& window);
void UpdateMiniature(NMRdocument& doc, int pageNumber);
void CreateMiniatures(NMRdocument& doc);
void ExtractJs(NMRdocument& doc);
void OMUpdate(NMRdocument& doc);
bool MultipletSelected(NMRdocument& doc, const Multiplet& m);
bool MarriedX(NMRdocument& doc, PagePoint ppm);
void UniversalX(NMRdocument& doc, PagePoint ppm);
bool CPMCrossHairOn(NMRdocument& doc);
void CPMCrossHair(NMRdocument& doc, DrawContext& ctx, PagePoint page);

}  // namespace hook
