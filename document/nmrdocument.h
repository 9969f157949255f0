// The document: one open data set with the raw-data descriptor it was read from, the chain of
// spectra derived from it, the pages that show it and everything the user added (notes,
// integrals, peaks, marks, multiplets, guests, processing plan). NewNMRdocument turns a finished
// FID into a processed document; DisposeDocument tears it down.
//
// Ownership: the window controller owns the document of a window and disposes it when the
// window goes; a window-less document (batch processing, a guest opened for a host, a test) is
// owned by whoever created it. Views, dialogs and sheets keep plain pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/integrals.h"
#include "core/peaks.h"
#include "core/plan.h"
#include "core/spectrum.h"
#include "document/guest.h"
#include "document/multiplet.h"
#include "document/note.h"
#include "document/observedpeak.h"
#include "document/page.h"
#include "document/selection.h"
#include "import/fid.h"

class DocumentWindow;

// Document flag bits (NMRdocument::flags).
enum DocumentFlag : uint16_t {
  kDocFreeSize = 0x0001,        // the page follows the window size instead of being zoomed
  kDocPrinting = 0x0002,        // set while the print operation draws
  kDocPDFCopy = 0x0004,         // being drawn for a PDF copy
  kDocOwnsOverlays = 0x0020,    // guests were opened for this document and go with it
  kDocReadOnly = 0x0040,        // its saved document was written by a newer version
  kDocBeingBuilt = 0x0080,      // NewNMRdocument has not returned yet
  kDocBatchRun = 0x0100,        // its plan is being run over a folder
  kDocPasting = 0x0200,
  kDocReplicaContainer = 0x0400,  // container of replica boxes (made from a blank data set)
  kDocJManager = 0x1000,        // a J manager window is attached
  kDocManaged = 0x2000,         // managed by the cross peaks manager
  kDocRunInternalScript = 0x4000,  // the saved plan is not replayed on opening
  kDocDisposed = 0x8000,
};

// Bits of the performed-processing word. Per time-domain dimension d (1-3) the byte at 8d.
inline constexpr uint32_t PerformedFT(int d) { return 1u << (8 * d); }
inline constexpr uint32_t PerformedSuppression(int d) { return 2u << (8 * d); }
inline constexpr uint32_t PerformedLP(int d) { return 4u << (8 * d); }
enum PerformedBit : uint32_t {
  kPerformedBinning = 0x1,
  kPerformedAutophase = 0x4,
  kPerformedBaseplane = 0x8,
  kPerformedTilting = 0x10,
  kPerformedJResolvedSymmetrization = 0x20,
  kPerformedSymmetrization = 0x40,
  kPerformedT1NoiseRemoval = 0x80,
  kPerformedMonoExponentialFit = 0x8000000,
  kPerformedQRDosy = 0x10000000,
  kPerformedCovariance = 0x20000000,
  kPerformedIndirectCovariance = 0x40000000,
};
// The previous word when no processing undo is available.
inline constexpr uint32_t kNoProcessingUndo = 0xFAFBFCFD;

// Undo codes (NMRdocument::undoCode); 0 or more: the integral just created.
enum UndoCode : int16_t {
  kUndoIntegralDeleted = -1,
  kUndoPage = -2,
  kUndoAfterTransform = -3,
};

struct NMRdocument {
  std::shared_ptr<void> printInfo;          // page set-up ("print info" of the window state)
  DocumentWindow* window = nullptr;         // none for a window-less document
  DocumentWindow* overlayWindow = nullptr;  // transparent child window over the page
  DocumentWindow* auxiliaryWindow = nullptr;  // J manager or relaxation tabulator
  DocumentWindow* drawer = nullptr;         // page-miniatures drawer
  std::string optionalTitle;                // "optional title"
  std::string formula;                      // "ASCII formula"
  std::string smiles;                       // "SMILES string"
  std::string solvent;                      // "solvent"
  std::string pulseSequence;                // "pulse sequence"
  float temperature = 0;                    // kelvin
  float zoom = 0;                           // view points per page point
  uint16_t flags = 0;                       // DocumentFlag bits
  int16_t pageWidth = 0, pageHeight = 0;    // page area, points
  int16_t pageNumber = 0;                   // current page in pages (1 for the first)
  std::unique_ptr<Spectrum> spectrum;       // the displayed spectrum; its parents hang on father
  std::unique_ptr<FID> fid;                 // the raw-data descriptor
  Page* page = nullptr;                     // the current page (in pages, or the page of an extract)
  Selection selection;                      // ppm; in 1D Zmin holds the end-point count of the last integral edit
  std::optional<Plan> plan;                 // "processing parameters"; none for a simulation
  std::vector<std::unique_ptr<Page>> pages; // [0] the undo copy of the current page (or none), pages from 1
  IntegralList integrals;                   // kept sorted by CompareRegions
  NoteList notes;                           // "clippings"
  std::optional<MultipletList> multiplets;  // "multiplets"; none until first used
  ObservedPeakList observedPeaks;           // "observed peaks" of the relaxation tabulator
  std::optional<GuestList> guests;          // "links"; only for a document with a window
  std::vector<double> xMarks, yMarks;       // vertical and horizontal marks, ppm, ascending
  PickedPeaks peaks;                        // "peaks": values per peak, the ppm values and their count
  PagePoint crossHair;                      // last cross-hair position of tool 11, view points
  uint32_t performed = 0;                   // performed-processing word
  uint32_t previous = 0;                    // performed word before the last processing command
  uint8_t selectionState = 0;               // 0 nothing, 1 the selection rectangle, 2 notes selected
  uint8_t overlayMode = 0;                  // what the overlay view draws, 0-5
  Note* overlayNote = nullptr;              // overlay mode 3: the note whose outline is dragged
  int8_t xyzIndex[3] = {0, 0, 0};           // dimensions on X, Y, Z when last arranged ("xyz index")
  int16_t undoCode = 0;                     // UndoCode, or the index of the integral just created
  double wheelCarry[2] = {0, 0};            // fractions of a pan step left by the wheel, X and Y

  // The pages made for extracts, one per level of the spectrum chain; the last one is the
  // current page while an extract is shown. The pages the user had before stay in pages and
  // hang on the parents' face.
  std::vector<std::unique_ptr<Page>> extractPages;

  // Entries of the saved document that no subsystem took over ("multiplets", "observed peaks",
  // "print info", "spin systems", and "links" of a window-less document): written back as read.
  PValue keptEntries;

  NMRdocument() = default;
  NMRdocument(const NMRdocument&) = delete;
  NMRdocument& operator=(const NMRdocument&) = delete;
  ~NMRdocument();
};

// The open documents with a window, most recent first, and the front one. Not owned.
extern std::vector<NMRdocument*> gDocuments;
extern NMRdocument* gFrontDocument;

// Builds a document from a finished descriptor: decodes the points, restores a saved document or
// processes a new data set (every time-domain dimension transformed, then phased). withWindow
// false makes a window-less document. None on failure (the callee that failed has alerted).
std::unique_ptr<NMRdocument> NewNMRdocument(std::unique_ptr<FID> fid, bool withWindow);
// Frees everything the document holds, once; the record stays (flag 0x8000).
void DisposeDocument(NMRdocument& doc);

// 3 when the spectrum has a Z axis, 2 when it has a Y axis, else 1.
int Dimensionality(const NMRdocument& doc);
// True unless the descriptor is flagged "loose native file".
bool FolderBased(const NMRdocument& doc);
// Unless the spectrum is computed, copies the phases and lowest ppm of its frames back into the
// descriptor, so that a re-read starts from the current referencing and phase.
void ByeByeSpectrum(NMRdocument& doc);
// For frames 1-3 whose destination has more than one point: nucleus, frequency and width (and
// the point count when both products of sizes agree).
void MoveNMRinfo(NMRFrame dst[4], const NMRFrame src[4]);
// Selects the whole spectral window of every axis of the spectrum.
void SelectAll(NMRdocument& doc);
// The first guest whose spectrum is 1D; mode 0 or 1 also gives the current page's main layout,
// mode 2 the guest document and that spectrum's X frequency (MHz).
Spectrum* Hidden1DGuest(NMRdocument& doc, int mode, Layout** layout, NMRdocument** guest, double* MHz);
// 1 when the document shows the dossier's file (128 while it is being built), 2 when one of its
// guests does, else 0.
int IsDocumentOpen(const NMRdocument& doc, const Dossier& dossier);
int NumberOfPages(const NMRdocument& doc);
// The first x (or y) mark as a fraction of the axis counted from its high-ppm end; 0 without marks.
double GetFirstMarkAsFraction(const NMRdocument& doc, bool vertical);
// The path of the data file (at most 1023 bytes); empty when there is none.
std::string DocumentPath(const NMRdocument& doc);
// The window title, or for a window-less document the title made from the descriptor.
std::string CopyDocumentTitle(const NMRdocument& doc);

// Window glue for callers that hold only plain pointers.
void CloseWindow(DocumentWindow* window);
void SetWindowTitle(NMRdocument& doc, const std::string& title);
PageRect GetWindowContentRect(const DocumentWindow* window);
void SetWindowContentRect(DocumentWindow* window, const PageRect& rect);

// The one redraw request: bits 1 document view, 2 overlay window, 4 monitor window. A
// window-less document has nothing to redraw.
void Refresh(NMRdocument& doc, int mask);

// Records a processing operation: unless the spectrum is an extract, performed |= bit and
// previous = performed without that bit.
void RecordPerformed(NMRdocument& doc, uint32_t bit);

// Prepares a freshly read or derived spectrum for display: the stored phases and the manual
// baseline are applied; with refit the page is fitted to it and, with a window, the marks are
// cleared and page and overlay redrawn; the window title follows the extraction depth.
void HelloSpectrum(NMRdocument& doc, bool refit);
// Gives the document back the page saved with the current extract.
void TakeYourOldFace(NMRdocument& doc);
