// The processing commands: the bridge between the user (menu items, dialogs, keys) and the
// computations on the document's current spectrum. Each finds or creates the plan step that
// records its parameters (keyed by dimension << 16 | kind, the current time-domain dimension
// being the spectrum's level), then opens the dialog that edits it, applies edited values, or
// replays it without a dialog. A run records its bit in the performed-processing word (not on an
// extract) and asks for a redraw through Refresh.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ftoptions.h"
#include "core/planstep.h"
#include "core/spectrum.h"

struct NMRdocument;

// DoFT modes.
enum FTMode { kFTShowSheet = 1, kFTNow = 2, kFTReplay = 3 };

// The FT step of the current dimension, created (from the descriptor's guess) when missing;
// none without a plan or when memory is short.
FTOptions* FTOptionsAnyway(NMRdocument& doc);
// Mode 1 opens the FT sheet; 2 transforms now (user); 3 replays. Returns 0 when the step asks to
// stop before the transform (option 0x4000), else 1.
int DoFT(NMRdocument& doc, int mode);
// Transforms while a dimension is left in the time domain (DoFT mode 2), stopping when a pass
// leaves the level where it was. Returns the number of dimensions transformed.
int TransformAll(NMRdocument& doc);

// Solvent suppression: mode 0 get the step; 1 open the dialog; 2 run (user); 3 replay.
PlanStep* DoSuppress(NMRdocument& doc, int mode);

// Edited values of the linear-prediction dialog: three groups of first, last, predicted and
// signals (points counted from the first stored point), then the method.
struct PredictionValues {
  int32_t groups[3][4] = {};
  int method = 1;
};
// Stand-alone linear prediction: mode 0 without values opens the dialog, with values applies and
// runs; 1 replays; 7 deletes the step; 100 gets the step without creating it.
PlanStep* DoLP(NMRdocument& doc, const PredictionValues* edited, int mode);

// 0 symmetrise; 1 J-resolved symmetrise (tilt); 2 tilt.
void DoSymmetrize(NMRdocument& doc, int mode);
// Binning. edited: four values per axis shown (from, to, bin width ppm, offset bins), X, Y, Z.
// run false opens the dialog.
void DoBins(NMRdocument& doc, const std::vector<float>* edited, bool run);
// Covariance of the spectrum with itself, or with the spectrum of the second open document.
void DoCovariance(NMRdocument& doc, bool withOther);
// Automatic phase correction. 1D: mode > 0 ignores the marks, 0 uses them as they are, < 0
// ignores them when there are none. 2D: the valid selection of a hypercomplex spectrum, else the
// whole plane.
void DoAutophase(NMRdocument& doc, int mode);
// Interactive weighting: negative mode opens the weighting sheet; otherwise the data are read
// again and processed with the edited weights (bit 2: test signal, bit 4: automatic intensity
// scale pending).
void DoInteract(NMRdocument& doc, int mode);
// With edited frames: nucleus, frequency and width of the descriptor's frames (and of every
// spectrum of the chain) become theirs. Without: opens the metadata sheet.
void EditTitle(NMRdocument& doc, const NMRFrame* edited);

// Re-maps integrals, notes and peaks after the spectrum's axes were permuted and fits the page;
// true when the axis order changed.
bool TransposeAccordingly(NMRdocument& doc);
// [count, point index of each x (or y) mark..., dimension number of the axis].
std::vector<int32_t> CreateIndexList(NMRdocument& doc, bool vertical);
