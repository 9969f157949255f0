// The commands that create, delete and normalise integral regions of the document, and the
// automatic integration (or axis cutting) driven by a signal mask of the 1D display buffer.
#pragma once

#include <memory>

#include "core/integrals.h"
#include "core/signalmask.h"

struct NMRdocument;

// Makes a region of the document's selection. The selection first gets the limits of the axes
// the spectrum lacks (a 3D spectrum: the displayed plane +- half a point). With compute the
// region is integrated: a value of exactly 0 (or not a finite number) discards it, and the first
// region of the document sets the page normalisation so that it reads 1. Returns the index of the
// new region (also the undo code), or -1 when nothing was made.
int CreateIntegral(NMRdocument& doc, bool compute);
// Removes region index, leaving its limits in the selection (undo re-creates it).
void DeleteIntegral(NMRdocument& doc, int index);
// Removes every region and returns to the selection tool.
void DeleteIntegrals(NMRdocument& doc);

// The integral sheet's block.
struct IntegralNormalization {
  NMRdocument* document = nullptr;
  float value = 1;       // what the selected integral is to read
  int16_t digits = 0;    // integral digits of the page
  int16_t endPoints = 0; // points averaged at each end for the tilt correction (-1 in 2D)
  bool adjust = false;   // apply the end-point correction
  bool all = false;      // to every region instead of the one just made
  uint8_t show = 0;      // 0 no normalisation, 1 the selection reads value, 2 percentages of the sum
};

// Without a block opens the sheet (ShowNormalizeSheet) on a new block; with one applies it.
// Returns false, with a beep and nothing changed, when the block would make the normalisation
// 0, infinite or not a number.
bool NormalizeIntegral(NMRdocument& doc, const IntegralNormalization* block);

// The automatic integration sheet's storage.
struct AutoCutStorage {
  int min = 10;        // shortest signal run kept, points
  int ratio = 50;      // regions weaker than the strongest / ratio are dropped
  float ppm = 0.02f;   // margin around each run
  std::unique_ptr<AutoCutter> cutter;
  IntegralList saved;  // the document's regions before the run
  IntegralList found;  // the regions of the last computation
  bool cut = false;    // axis cuts instead of integrals
  bool detached = false;  // the document's list is detached (the next computation shows all)
};

// Modes 0-23: below 8 starts a run (odd: cuts) with the three numbers of the given storage or the
// defaults {10, 0.02, 50}; 0-3 finish at once, 4-7 open the sheet on the storage; 8-11 recompute
// with the sheet's values; 12-15 the sheet switched between integrals and cuts; 16-19 undo;
// 20-23 finish. Returns the storage while the sheet works on it, none once the run is over. On
// every exit without a storage the document holds its regions (the old ones, or the new list).
std::unique_ptr<AutoCutStorage> AutoCutting(NMRdocument& doc, std::unique_ptr<AutoCutStorage> storage, int mode);
