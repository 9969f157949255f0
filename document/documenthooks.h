// The places where the document core reaches subsystems above it or beside it: the window
// controller and its dialogs and sheets, the saved-document loader, plan replay, and the hooks of
// the cross peaks manager, the multiplet manager and the spin simulation. Each subsystem installs
// its hooks when it starts; until then a hook does nothing (or says it is not available), so that
// documents work headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ftoptions.h"
#include "core/planstep.h"
#include "core/spectrum.h"
#include "document/page.h"
#include "platform/plist.h"

struct NMRdocument;
class DrawContext;
struct AutoCutStorage;
struct BaselineStorage;
struct IntegralNormalization;
struct PeakPicking2DOptions;

// The regions the linear-prediction dialog shows: first, last, predicted (equations) and signals
// per region, points counted from the first stored point.
struct PredictionRegion {
  int32_t first = 0, last = 0, predicted = 0, signals = 0;
};

// What opening a file gives: the document, and when it was made for the caller (a guest opened
// window-less for its host), the ownership of it.
struct OpenedDocument {
  NMRdocument* doc = nullptr;
  std::unique_ptr<NMRdocument> made;
  OpenedDocument();
  OpenedDocument(NMRdocument* d);  // NOLINT: an open document
  explicit OpenedDocument(std::unique_ptr<NMRdocument> d);
  OpenedDocument(OpenedDocument&&) noexcept;
  OpenedDocument& operator=(OpenedDocument&&) noexcept;
  ~OpenedDocument();
};

struct DocumentHooks {
  // ---- application shell ----
  // Makes the document window (sets doc.window); false when it cannot be made. None: windows
  // are not available and a document with a window cannot be built.
  std::function<bool(NMRdocument&)> createWindow;
  // Called once the window exists (after the document joined gDocuments, most recent first, and
  // became the front document), and before it goes (before it leaves the list).
  std::function<void(NMRdocument&)> registerDocument;
  std::function<void(NMRdocument&)> unregisterDocument;
  std::function<void(NMRdocument&)> toggleMiniatures;
  std::function<void(NMRdocument&)> pageSetup;
  // Dialog and sheet launchers; each calls its command again in the apply mode.
  std::function<void(NMRdocument&, FTOptions&)> showFTDialog;
  std::function<void(NMRdocument&, HighPassFilterStep&)> showSuppressionDialog;
  std::function<void(NMRdocument&, const std::vector<PredictionRegion>& regions, int count, int method)>
      showPrediction;
  // Four values per axis shown (from, to, bin width, offset bins), X then Y then Z.
  std::function<void(NMRdocument&, const std::vector<float>& values)> showBinsDialog;
  std::function<void(NMRdocument&, FTOptions&, double sliderMaximum)> showWeightSheet;
  std::function<void(NMRdocument&, NMRFrame* frames)> showTitle;
  // The integral normalisation sheet (a copy of the block), the automatic integration sheet and
  // the baseline sheet (each takes its storage and hands it back through its command), and the 2D
  // peak-picking dialog, which runs modally on the options and may change their action.
  std::function<void(NMRdocument&, const IntegralNormalization&)> showNormalizeSheet;
  std::function<void(NMRdocument&, std::unique_ptr<AutoCutStorage>)> autoCutSheet;
  std::function<void(NMRdocument&, std::unique_ptr<BaselineStorage>)> showPolynomialChoice;
  std::function<void(NMRdocument&, PeakPicking2DOptions&)> ppDialog;
  // Draws at once into the transparent overlay window of the document.
  std::function<void(NMRdocument&, const std::function<void(DrawContext&)>& draw)> drawInOverlay;

  // ---- saved documents, replay, extraction, vendor files ----
  // Fills a new document from its saved property list; false when the file needs a newer
  // version. None: saved documents cannot be read yet and the data set opens as a new one.
  std::function<bool(NMRdocument&, const PValue& plist, bool& openDrawer)> restoreDocument;
  // Replay and re-reading; none: the document's own (ReplayPlan, ReloadSpectrum).
  std::function<void(NMRdocument&, uint32_t word)> performPlan;
  std::function<void(NMRdocument&)> reload;
  // The DOSY fits replayed from their plan steps.
  std::function<void(NMRdocument&)> replayMonoExponentialDOSY;
  std::function<void(NMRdocument&)> replayQRDosy;
  // Re-reads solvent, pulse sequence and temperature. None: the vendor parameter files are read
  // again (import/details.h).
  std::function<void(NMRdocument&)> lateRescue;

  // Entries of the saved document kept by subsystems built later. None: the entry is kept as
  // read (NMRdocument::keptEntries) and written back unchanged.
  std::function<void(NMRdocument&, const PValue& array)> multipletsFromProperty;
  std::function<std::optional<PValue>(NMRdocument&)> multipletsToProperty;
  std::function<void(NMRdocument&, const PValue& array)> relaxFromProperty;
  std::function<std::optional<PValue>(NMRdocument&)> relaxToProperty;
  std::function<void(NMRdocument&, const PValue::Bytes& archived)> restorePrintInfo;
  std::function<std::optional<PValue::Bytes>(NMRdocument&)> storePrintInfo;

  // ---- opening files (the application shell) ----
  // Opens or finds the document of a file: mode 1 alerts when it cannot be read; host, when
  // given, will hold the document as a guest (it is made without a window). None: the document
  // core's own road (an open document showing the file, else a new window-less document).
  std::function<OpenedDocument(const std::string& path, int mode, NMRdocument* host)> processFile;
  // A redraw a little later (once however often asked); none: at once.
  std::function<void(NMRdocument&)> delayedRefresh;

  // ---- guests ----
  // Draws the overlays (and, with withReplicas, the replica boxes) of the host's guests into the
  // page being drawn, decimated traces at resolution page points per column. None: the
  // document core's own (DrawAllGuests).
  std::function<void(NMRdocument& host, DrawContext&, double resolution, bool withReplicas)> drawGuests;
  // Drops the host's guests that show doc; true when it had one. None: guests are not forgotten.
  std::function<bool(NMRdocument& host, NMRdocument& doc)> forgetGuest;
  // The overlay panel rebuilds its lists of documents.
  std::function<void()> overlayListsChanged;

  // ---- cross peaks manager (documents with flag 0x2000) ----
  std::function<void(NMRdocument&)> unManageDocument;
  std::function<void(NMRdocument&, DrawContext&)> crossPeakDrawPage;
  std::function<void(NMRdocument&, DrawContext&)> crossPeakDrawOverlay;

  // ---- multiplet manager ----
  // A click on the page: true when it selected a multiplet label.
  std::function<bool(NMRdocument&, PagePoint point)> multipletLabelHit;

  // ---- spin simulation (documents without a plan) ----
  std::function<void(NMRdocument&, Spectrum&)> livingTheory;
  std::function<void(NMRdocument&)> goForChange;
  std::function<void(NMRdocument&)> newQDrawer;
  std::function<void(NMRdocument&, DrawContext&)> shiftLabels;
  std::function<bool(NMRdocument&, PagePoint point)> shiftLabelHit;
};

// The installed hooks.
DocumentHooks& Hooks();
// Installs a set and returns the previous one.
DocumentHooks InstallDocumentHooks(DocumentHooks hooks);

// Calls through the hooks with their defaults.
bool CreateNMRWindow(NMRdocument& doc);
void RegisterDocument(NMRdocument& doc);
void UnregisterDocument(NMRdocument& doc);
// Sizes the page area and the window: a free-size document takes the window's content size;
// otherwise the paper of the page set-up, scaled down to fit the screen (the window keeps its
// top edge); paper of 16 points or less makes the document free size.
void AdjustWindow(NMRdocument& doc);
void ToggleMiniatures(NMRdocument& doc);
void DoPageSetup(NMRdocument& doc);
// The installed loader, else RestoreDocument.
bool RestoreSavedDocument(NMRdocument& doc, const PValue& plist, bool& openDrawer);
// The installed opener, else the document core's own (see processFile).
OpenedDocument ProcessGuestFile(const std::string& path, int mode, NMRdocument* host);
// The installed delayed redraw, else a redraw at once.
void RefreshLater(NMRdocument& doc);
// The installed replay, else the document's own. Reload is false when the data could not be
// read again (the document is left as it was).
bool PerformPlan(NMRdocument& doc, uint32_t word);
bool Reload(NMRdocument& doc);
// Leaves the current extract for its parent: extracted again with the parent's recipe
// (reExtract), or else the page the user had before. False when no extract is shown.
bool LetExtractDie(NMRdocument& doc, bool reExtract);
void LateRescue(NMRdocument& doc);
void UnManageDoc(NMRdocument& doc);
void DrawGuests(NMRdocument& host, DrawContext& ctx, double resolution, bool withReplicas);
void LivingTheory(NMRdocument& doc, Spectrum& spectrum);
void GoForChange(NMRdocument& doc);
void NewQDrawer(NMRdocument& doc);
