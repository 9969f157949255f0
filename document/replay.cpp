#include "document/replay.h"

#include <new>

#include "core/datamovers.h"
#include "core/denoise.h"
#include "document/baselinecommands.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/documentwindow.h"
#include "document/nmrdocument.h"
#include "import/decoder.h"
#include "platform/services.h"

namespace {

// Step 1: every time-domain dimension, from the highest. False when the replay stops here.
bool ReplayTransforms(NMRdocument& doc, uint32_t word) {
  while (doc.spectrum && doc.spectrum->level > 0) {
    const int d = doc.spectrum->level;
    if (word & PerformedSuppression(d)) DoSuppress(doc, 3);
    if (word & PerformedLP(d)) DoLP(doc, nullptr, 1);
    if (!(word & PerformedFT(d))) return false;
    if (DoFT(doc, kFTReplay) == 0) return false;
    // A pass that leaves the level where it was would loop for ever.
    if (!doc.spectrum || doc.spectrum->level >= d) return false;
  }
  return doc.spectrum != nullptr;
}

bool HasY(const NMRdocument& doc) { return doc.spectrum && doc.spectrum->Yindex != 0; }

void ReplayCovarianceOrDOSY(NMRdocument& doc, uint32_t word) {
  if (!HasY(doc)) return;
  if (word & kPerformedMonoExponentialFit) {
    if (Hooks().replayMonoExponentialDOSY) Hooks().replayMonoExponentialDOSY(doc);
  } else if (word & kPerformedQRDosy) {
    if (Hooks().replayQRDosy) Hooks().replayQRDosy(doc);
  } else if (word & (kPerformedCovariance | kPerformedIndirectCovariance)) {
    Spectrum& s = *doc.spectrum;
    const bool direct = (word & kPerformedCovariance) != 0;
    if ((s.Yindex > s.Xindex) != direct) TransposeSpectrum(s, s.Yindex, s.Xindex);
    DoCovariance(doc, false);
  }
}

}  // namespace

void ReplayPlan(NMRdocument& doc, uint32_t word) {
  if (!doc.spectrum || !doc.fid) return;
  if (!ReplayTransforms(doc, word)) return;
  const bool oneD = FidDimensionality(*doc.fid) == 1;
  if ((word & kPerformedAutophase) && oneD) DoAutophase(doc, 0);
  if (word & kPerformedBaseplane) {
    if (oneD) DoManualBaseline(doc, 2, nullptr, 0);
    DoAutoBaseline(doc, nullptr, kBaselineApplySteps);
    // The t1 noise is removed only together with the baseplane correction.
    if ((word & kPerformedT1NoiseRemoval) && HasY(doc)) {
      DeNoise(*doc.spectrum);
      RecordPerformed(doc, kPerformedT1NoiseRemoval);
    }
  }
  if (HasY(doc)) {
    if (word & kPerformedSymmetrization) DoSymmetrize(doc, 0);
    if (word & kPerformedTilting) DoSymmetrize(doc, 2);
    if (word & kPerformedJResolvedSymmetrization) DoSymmetrize(doc, 1);
  }
  if (word & kPerformedBinning) DoBins(doc, nullptr, true);
  ReplayCovarianceOrDOSY(doc, word);
  // The axis order the document had when it was saved.
  if (HasY(doc) && doc.xyzIndex[1] != 0) {
    Spectrum& s = *doc.spectrum;
    if (doc.xyzIndex[0] != s.Xindex || doc.xyzIndex[1] != s.Yindex) TransposeSpectrum(s, doc.xyzIndex[0], doc.xyzIndex[1]);
  }
}

int ReloadSpectrum(NMRdocument& doc) {
  if (!doc.fid || !doc.plan) return -1;
  // 1. A new read starts from the current referencing and phase.
  if (doc.spectrum) ByeByeSpectrum(doc);
  // 2.-3. The points into a new spectrum; the old chain goes only once they are there.
  std::unique_ptr<Spectrum> fresh;
  int status = 0;
  try {
    fresh = std::make_unique<Spectrum>();
    status = ReadFID(*doc.fid, *fresh);
  } catch (const std::bad_alloc&) {
    status = -108;
  }
  if (status != 0) {
    if (status == -108) RunSimpleAlert("Not Enough Memory", "Try reducing the size of the spectrum");
    return status;
  }
  doc.spectrum = DisposeSpectrum(std::move(doc.spectrum));
  while (doc.spectrum) {
    TakeYourOldFace(doc);
    doc.spectrum = DisposeSpectrum(std::move(doc.spectrum));
  }
  doc.spectrum = std::move(fresh);
  HelloSpectrum(doc, true);
  // 4.-6.
  doc.performed = 0;
  if (doc.spectrum->Zindex != 0) doc.peaks = {};
  if (doc.auxiliaryWindow) {
    CloseWindow(doc.auxiliaryWindow);
    doc.auxiliaryWindow = nullptr;
    doc.flags &= ~uint16_t(kDocJManager);
  }
  return 0;
}
