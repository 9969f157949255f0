/*
 * Ties each menu tag to its menu, title, shortcut and action through one constant table, which the
 * lookups scan from the top. A tag goes first to the table; only when no row carries it does
 * ActionOfTag try the numeric range of the page items, which have no rows because their number
 * varies with the document. The action alone does not identify an item: several rows share one,
 * and the command reads the tag again to tell them apart. The table is built during static
 * initialisation, so static initialisers in other source files cannot rely on it.
 */
#include "shell/wrappertags.h"

#include <algorithm>

namespace {

using A = WrapperAction;

// Row order is display order, and a tag other than 0 must be unique, since a search stops at the
// first match. Tags also carry values: plot modes are counted from 405, splits from 550 and tools
// from 850, so renumbering a row changes what its command does. Tag 303 likewise selects the pages
// before the current one, and 305 those after it. A row added to or taken from the Page menu must
// be matched in kPageMenuFixedItems, whose 7 counts the separator and the Pages row too.
const std::vector<MenuTag> kTags = {
    {115, "File", "Save", A::Save, "Ctrl+S"},
    {113, "File", "Revert to Saved", A::Revert, ""},
    {104, "File", "Page Setup\u2026", A::PageLayout, "Ctrl+Shift+P"},
    {114, "File", "Free Size", A::FreeSize, ""},
    {106, "File", "Title and Details\u2026", A::Metadata, "Ctrl+I"},
    {108, "File", "Original Parameters", A::OriginalParameters, ""},
    {209, "File", "Process Folder\u2026", A::ProcessFolder, ""},
    {116, "File", "Reload Data", A::Reload, ""},
    {112, "File", "Start Over", A::Repeat, "Ctrl+R"},
    {109, "File", "Extract Row", A::Extract, "Ctrl+Shift+R"},
    {110, "File", "Extract Column", A::Extract, "Ctrl+Shift+C"},
    {111, "File", "Extract Plane", A::Extract, ""},

    {105, "Edit", "Copy Page", A::CopyPage, ""},
    {251, "Edit", "Copy Peak List", A::CopyPeakList, ""},
    {252, "Edit", "Copy Integrals", A::CopyIntegrals, ""},
    {254, "Edit", "Copy Processing Report", A::CopyProcessing, ""},

    // The first seven items stay; the page items follow them.
    {302, "Page", "Save Page Format\u2026", A::SaveFormat, ""},
    {303, "Page", "Delete Pages Before", A::DeletePages, ""},
    {305, "Page", "Delete Pages After", A::DeletePages, ""},
    {306, "Page", "Delete This Page", A::DeletePage, ""},
    {307, "Page", "Page Miniatures", A::ToggleDrawer, "Ctrl+Shift+M"},
    {0, "Page", "", A::None, ""},  // separator
    {304, "Page", "Pages", A::None, ""},

    {405, "Plot", "Fast Plot", A::PlotMode, "Ctrl+1"},
    {406, "Plot", "Contour Map", A::PlotMode, "Ctrl+2"},
    {407, "Plot", "Gradient Contours", A::PlotMode, "Ctrl+3"},
    {408, "Plot", "Stacked Plot", A::PlotMode, "Ctrl+4"},
    {409, "Plot", "White-Washed", A::PlotMode, "Ctrl+5"},
    {410, "Plot", "Arrayed Plot", A::PlotMode, "Ctrl+6"},
    {411, "Plot", "Mosaic", A::PlotMode, "Ctrl+7"},
    {412, "Plot", "Levels and Colours\u2026", A::LevelsAndColors, "Ctrl+Shift+L"},
    {413, "Plot", "Axes and Scales\u2026", A::AxesAndScales, ""},

    {501, "View", "Full Spectrum", A::Full, "Ctrl+0"},
    {502, "View", "Full Monitor", A::FullMonitor, ""},
    {503, "View", "Fix Inset", A::FixInset, ""},
    {504, "View", "Remove Insets", A::RemoveInsets, ""},
    {551, "View", "Split into Two Rows", A::SplitPlot, ""},
    {552, "View", "Split into Two Columns", A::SplitPlot, ""},
    {553, "View", "Split into Three Columns", A::SplitPlot, ""},
    {505, "View", "Integral Values", A::ShowHide, ""},
    {506, "View", "Integral Curves", A::ShowHide, ""},
    {507, "View", "Automatic Integration\u2026", A::AutoIntegrate, ""},
    {508, "View", "Integrate Now", A::AutoIntegrate, ""},
    {509, "View", "Delete All Integrals", A::DeleteAllIntegrals, ""},
    {511, "View", "Frequencies", A::ShowHide, ""},
    {512, "View", "Remove Frequencies", A::RemoveFrequencies, ""},
    {513, "View", "Labels", A::ShowHide, ""},
    {514, "View", "Notes", A::ShowHide, ""},

    {601, "Process", "Fourier Transform", A::Fourier, "Ctrl+T"},
    {602, "Process", "Fourier Transform\u2026", A::Fourier, "Ctrl+Shift+T"},
    {622, "Process", "Suppress, Predict and Transform", A::Fourier, ""},
    {603, "Process", "Weighting\u2026", A::VisualWeighting, ""},
    {606, "Process", "Linear Prediction\u2026", A::LinearPrediction, ""},
    {605, "Process", "Solvent Suppression\u2026", A::Suppress, ""},
    {604, "Process", "Reference Deconvolution\u2026", A::ReferenceDeconv, ""},
    {608, "Process", "Automatic Phase", A::AutoPhase, "Ctrl+Shift+A"},
    {609, "Process", "Invert Phase", A::PhaseInversion, ""},
    {610, "Process", "Magnitude", A::Magnitude, ""},
    {616, "Process", "Make Real", A::MakeReal, ""},
    {611, "Process", "Baseline Correction\u2026", A::Baseline, ""},
    {612, "Process", "Automatic Baseline", A::Baseline, "Ctrl+B"},
    {614, "Process", "Straight Baseline", A::StraightLine, ""},
    {615, "Process", "Clear Baseline Correction", A::ClearCorrection, ""},
    {619, "Process", "Smoothing\u2026", A::Smooth, ""},
    {618, "Process", "Binning\u2026", A::Binning, ""},
    {617, "Process", "t1 Noise Removal", A::T1Noise, ""},
    {651, "Process", "Symmetrize", A::Symmetrize, ""},
    {652, "Process", "Symmetrize J-Resolved", A::Symmetrize, ""},
    {653, "Process", "Tilt", A::Symmetrize, ""},
    {655, "Process", "Symmetrize Diagonal", A::Symmetrize, ""},
    {654, "Process", "INADEQUATE Filter", A::Symmetrize, ""},
    {657, "Process", "Covariance", A::Covariance, ""},
    {656, "Process", "Indirect Covariance", A::Covariance, ""},

    {510, "Analysis", "Multiplet Manager", A::OpenJmanager, "Ctrl+J"},
    {515, "Analysis", "Relaxation Tabulator", A::Tabulator, ""},
    {107, "Analysis", "Overlay Manager", A::Overlay, ""},
    {712, "Analysis", "Line Fitting\u2026", A::Deconvolution, ""},
    {713, "Analysis", "Multiplet Simulator", A::Multiplet, ""},
    {661, "Analysis", "DOSY", A::Dosy, ""},
    {662, "Analysis", "DOSY (QR)", A::DosyQR, ""},
    {663, "Analysis", "Diffusion Coefficients\u2026", A::DosyCoeff, ""},
    {703, "Analysis", "Define Spin Systems\u2026", A::DefineSystems, ""},
    {705, "Analysis", "List Spin Systems", A::ListSystems, ""},
    {706, "Analysis", "Fit to Overlay", A::FitToOverlay, ""},
    {707, "Analysis", "Fit Lines", A::FitLines, ""},
    {708, "Analysis", "Dynamic NMR", A::DynamicNMR, ""},
    {709, "Analysis", "User Constants\u2026", A::YourConstants, ""},

    {850, "Tools", "Arrow", A::SetTool, "Ctrl+Alt+0"},
    {851, "Tools", "Zoom", A::SetTool, "Ctrl+Alt+1"},
    {852, "Tools", "Scissors", A::SetTool, "Ctrl+Alt+2"},
    {853, "Tools", "Monitor", A::SetTool, "Ctrl+Alt+3"},
    {854, "Tools", "Peak Picking", A::SetTool, "Ctrl+Alt+4"},
    {855, "Tools", "Distance", A::SetTool, "Ctrl+Alt+5"},
    {856, "Tools", "Integral", A::SetTool, "Ctrl+Alt+6"},
    {857, "Tools", "Truck", A::SetTool, "Ctrl+Alt+7"},
    {858, "Tools", "Bracket", A::SetTool, "Ctrl+Alt+8"},
    {859, "Tools", "Arrow Note", A::SetTool, "Ctrl+Alt+9"},
    {860, "Tools", "Text Note", A::SetTool, ""},
    {861, "Tools", "Cross-Hair", A::SetTool, ""},
};

}  // namespace

// Returned by reference, so callers share the table itself and can keep pointers to its rows.
const std::vector<MenuTag>& WrapperMenuTags() { return kTags; }

// The scan is linear. The pointer stays valid while the program runs normally, because the
// constant table is never resized.
const MenuTag* FindMenuTag(int tag) {
  // Separators carry tag 0, so without this test a search for 0 would return a separator row as if
  // it were a command.
  if (tag == 0) return nullptr;
  auto it = std::find_if(kTags.begin(), kTags.end(), [tag](const MenuTag& m) { return m.tag == tag; });
  // The end iterator must not be dereferenced, so it is tested before the iterator is turned into
  // a plain pointer.
  return it == kTags.end() ? nullptr : &*it;
}

// Accepts any number; one that belongs to no item gives None, so a caller need not check the tag
// first.
WrapperAction ActionOfTag(int tag) {
  // A row's own action wins even when it is None: tag 304, the Pages submenu, ends here and is not
  // tried as a page.
  if (const MenuTag* m = FindMenuTag(tag)) return m->action;
  // Both bounds are exclusive, so tags 351 to 399 stand for pages 1 to 49. Tag 350 would be page
  // 0, and 400 starts the plot group. The page number is not checked against the document here;
  // the action's handler subtracts the base, so 362 asks for page 12.
  if (tag > kPageItemBase && tag < 400) return WrapperAction::TurnPage;
  return WrapperAction::None;
}
