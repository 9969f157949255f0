// The menu commands of a document window: which item carries which tag, its menu, title, key
// and the controller action it sends. Tags are grouped by hundreds: 100s document, 200s edit and
// lists, 300s pages (350 + page number: go to that page), 400s plot mode, 500s view (550 + plots:
// split the main plot), 600s processing, 700s simulation and analysis, 800s tools (850 + tool).
//
// Items whose validation rule names no action are paired here as follows: 104 page setup, 105
// copy page, 106 title and details, 107 overlay manager, 108 original parameters, 112 start over
// (drop the extract or reload), 113 revert to saved, 116 reload data; 209 process folder (needs
// the data's folder); 251 copy peak list, 252 copy integrals, 254 copy processing report; 302 save
// page format, 306 delete this page, 307 page miniatures; 412 levels and colours, 413 axes and
// scales; 501 full spectrum, 502 full monitor, 509 delete all integrals, 510 J manager, 512 remove
// frequencies, 515 relaxation tabulator, 516 deconvolution; 603 weighting (it works on the
// transformed spectrum, reprocessing the data), 604 reference deconvolution, 605 solvent
// suppression and 606 linear prediction (both on data left in the time domain), 608 automatic
// phase, 609 phase inversion, 612 automatic baseline at once, 614 straight baseline, 615 clear correction, 617
// t1 noise removal, 618 binning, 619 smoothing, 657 covariance, 661 DOSY, 662 DOSY (QR), 663
// diffusion coefficients; 703 define spin systems, 705 list spin systems, 706 fit to overlay,
// 707 fit lines, 708 dynamic NMR, 709 user constants, 712 J manager of a 1D spectrum
// (multiplet analysis), 713 multiplet simulator.
#pragma once

#include <string>
#include <vector>

enum class WrapperAction {
  None,
  Save,
  PageLayout,
  CopyPage,
  Metadata,
  Overlay,
  OriginalParameters,
  Extract,
  Repeat,
  Revert,
  FreeSize,
  Reload,
  ProcessFolder,
  CopyPeakList,
  CopyIntegrals,
  CopyProcessing,
  SaveFormat,
  DeletePages,
  TurnPage,
  DeletePage,
  ToggleDrawer,
  PlotMode,
  LevelsAndColors,
  AxesAndScales,
  Full,
  FullMonitor,
  FixInset,
  RemoveInsets,
  ShowHide,
  AutoIntegrate,
  DeleteAllIntegrals,
  OpenJmanager,
  RemoveFrequencies,
  Tabulator,
  Deconvolution,
  SplitPlot,
  Fourier,
  Suppress,
  ReferenceDeconv,
  VisualWeighting,
  LinearPrediction,
  AutoPhase,
  PhaseInversion,
  Magnitude,
  Baseline,
  StraightLine,
  ClearCorrection,
  MakeReal,
  T1Noise,
  Binning,
  Smooth,
  Symmetrize,
  Covariance,
  Dosy,
  DosyQR,
  DosyCoeff,
  DefineSystems,
  ListSystems,
  FitToOverlay,
  FitLines,
  DynamicNMR,
  YourConstants,
  Multiplet,
  SetTool,
};

struct MenuTag {
  int tag;
  const char* menu;   // "File", "Edit", "Page", "Plot", "View", "Process", "Analysis", "Tools"
  const char* title;  // the title shown when validation gives none
  WrapperAction action;
  const char* key;    // QKeySequence text, Ctrl for command; empty: none
};

// Every tagged item of a document window's menus, menu by menu in display order.
const std::vector<MenuTag>& WrapperMenuTags();
// The entry of a tag; none for a tag that is not in the menus (page items 351 and up included).
const MenuTag* FindMenuTag(int tag);
// The action sent by the item of a tag, page items and split-plot items included.
WrapperAction ActionOfTag(int tag);

// First page-item tag: page p is 350 + p.
inline constexpr int kPageItemBase = 350;
// The page submenu keeps this many fixed items before its page items.
inline constexpr int kPageMenuFixedItems = 7;
inline constexpr int kToolItemBase = 850;
inline constexpr int kSplitPlotBase = 550;
