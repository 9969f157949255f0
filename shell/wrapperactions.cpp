/*
 * Carries out the commands behind the menu tags of a document window. RunWrapperAction first
 * refuses a disposed document or one without a spectrum, then offers the action to Simulation, to
 * Processing and at last to RunPageAndViewAction, until one of them takes it. Where one action
 * serves several items, the sender's tag picks the variant. Dialogs and longer tools are reached
 * through ShellHooks, and questions, saving and reverting through the WrapperUI that the caller
 * passes in.
 */
#include "shell/wrapperactions.h"

#include <cmath>
#include <numbers>

#include "core/denoise.h"
#include "core/phase.h"
#include "core/plan.h"
#include "document/baselinecommands.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "document/tool.h"
#include "platform/services.h"
#include "shell/wrapperhooks.h"

namespace {

// A hook that is not installed makes the command do nothing, without a message; what a hook
// returns is dropped.
template <class F, class... Args>
void Launch(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

void T1Noise(NMRdocument& doc) {
  SetCursor(30);
  // The order matters: the data are changed first, then transposed to match, and only then drawn.
  DeNoise(*doc.spectrum);
  TransposeAccordingly(doc);
  Refresh(doc, 3);
  RecordPerformed(doc, kPerformedT1NoiseRemoval);
}

void MakeReal(NMRdocument& doc) {
  Spectrum& s = *doc.spectrum;
  ToggleComplex(s);
  if (s.level == 0 && s.hasImaginary()) Refresh(doc, 1);
}

void PhaseInversion(NMRdocument& doc) {
  Spectrum& s = *doc.spectrum;
  // A phase of pi multiplies the data by -1, as e^(i pi) = -1, so peaks change their sign.
  SetSpectrumPhase(s, s.HyperShuffle[0], 1, std::numbers::pi, 0);
  Refresh(doc, 1);
}

void ReferenceDeconv(NMRdocument& doc) {
  const Selection& sel = doc.selection;
  const bool region = doc.selectionState == 1;
  // Passes the middle and the width of the selected region: left 8 and right 6 give 7 and 2.
  // Without a region both are -100000, which tells the dialog that none was selected.
  Launch(ShellHooks().showRefDecDialog, doc, region ? (sel.left + sel.right) / 2.0 : -100000.0,
         region ? double(sel.left) - sel.right : -100000.0);
}

void Deconvolution(NMRdocument& doc) {
  if (doc.selectionState != 1) {
    RunSimpleAlert("Please Select A Region", "select the region to fit");
    return;
  }
  Launch(ShellHooks().newDeconvolution, doc);
}

void RepeatOrReload(NMRdocument& doc, bool repeat, ActionSender sender) {
  if (repeat) {
    // An extract has a father spectrum and is given up through LetExtractDie; other spectra are
    // loaded again.
    if (doc.spectrum->father)
      LetExtractDie(doc, true);
    else
      Reload(doc);
    Refresh(doc, 3);
  } else {
    Reload(doc);
  }
  gTool = 0;
  SetCursor(0);
  if (repeat) return;
  const Layout* main = doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
  // Read after the reload, so it is the plot mode of the page as it is now; 0 when there is no
  // page or layout.
  const uint32_t mode = main ? main->plotMode() : 0;
  // At level 2 or above a contour plot goes through PlotModeCommand instead of a plain redraw.
  if (doc.spectrum && doc.spectrum->level >= 2 && (mode == kContourMap || mode == kGradientContours))
    PlotModeCommand(doc, sender.tag);
  else
    Refresh(doc, 3);
}

void ExtractCommand(NMRdocument& doc, int tag) {
  // The imaginary part is tested first because ToggleComplex can switch either way: a spectrum
  // that is already real must not be toggled.
  if (tag == 111 && doc.spectrum->hasImaginary()) ToggleComplex(*doc.spectrum);
  // The tag gives the kind of extraction: 110 becomes 1 and 111 becomes 2.
  Extract(doc, tag - 109);
}

void Symmetrize(NMRdocument& doc, int tag) {
  if (tag == 654)
    Launch(ShellHooks().startInadequate, doc);
  else
    DoSymmetrize(doc, tag - 651);
}

void Covariance(NMRdocument& doc, int tag) {
  DoCovariance(doc, tag == 656);
  DoFull(doc);
}

void Baseline(NMRdocument& doc, int tag) {
  if (tag == 611) {
    DoAutoBaseline(doc, nullptr, 0);
  } else {
    DoAutoBaseline(doc, nullptr, 3);
    TransposeAccordingly(doc);
  }
}

void VisualWeighting(NMRdocument& doc) {
  // Puts the tool and the cursor back to 0 before the interactive weighting starts.
  gTool = 0;
  SetCursor(0);
  DoInteract(doc, -1);
}

void DeleteAllIntegrals(NMRdocument& doc, WrapperUI& ui) {
  if (ui.confirm("Do you really want to Delete All integral regions?", "This action is NOT Undoable.", "Delete"))
    DeleteIntegrals(doc);
}

void RemoveFrequencies(NMRdocument& doc) {
  doc.peaks.values.clear();
  Refresh(doc, 1);
}

// True means that the action belongs here, even if its hook is not installed; false lets
// RunWrapperAction try the next group.
bool Simulation(NMRdocument& doc, WrapperAction a) {
  const WrapperHooks& h = ShellHooks();
  using A = WrapperAction;
  switch (a) {
    case A::DefineSystems: GoForChange(doc); return true;
    case A::ListSystems: Launch(h.theoricListing, doc); return true;
    case A::FitToOverlay: Launch(h.launchFit, doc, 1); return true;
    case A::FitLines: Launch(h.openLaocoon, doc); return true;
    case A::DynamicNMR: Launch(h.dynamicOnOff, doc); return true;
    case A::YourConstants: Launch(h.setUserConstants, doc); return true;
    default: return false;
  }
}

bool Processing(NMRdocument& doc, WrapperAction a, ActionSender sender, WrapperUI& ui);

}  // namespace

void FourierCommand(NMRdocument& doc, ActionSender sender) {
  // Tag 622 or a button runs the whole chain: suppression, linear prediction, transform. The first
  // two work on the time signal and so must come before the transform, and the performed bits of
  // the current level keep them from being applied twice.
  if (sender.tag == 622 || sender.button) {
    const int d = doc.spectrum->level;
    if (!(doc.performed & PerformedSuppression(d))) DoSuppress(doc, 2);
    // The stored prediction is looked up without making one, then run as a replay runs it.
    if (!(doc.performed & PerformedLP(d)) && DoLP(doc, nullptr, 100)) DoLP(doc, nullptr, 1);
  }
  // Only tag 601 gives mode 1; the others, 622 included, give 2.
  DoFT(doc, sender.tag == 601 ? 1 : 2);
}

// Opens the multiplet tool for the selected region. It needs a plan that holds a Fourier transform
// step for the X dimension, whose options are handed on; without one it returns silently.
void MultipletCommand(NMRdocument& doc) {
  const Spectrum& s = *doc.spectrum;
  if (!doc.plan) return;
  int row = 0;
  if (s.Yindex > 0) {
    if (doc.yMarks.empty()) {
      PlaySound();  // a 2D spectrum needs a horizontal mark to pick its row
      return;
    }
    // The first horizontal mark is turned into a row index within the Y frame; a spectrum without
    // a Y dimension keeps row 0.
    row = ValidIndex(s.frame[s.Yindex], doc.yMarks.front());
  }
  const PlanStep* ft = GetProcess(*doc.plan, PlanStep::Key(s.Xindex, kFourierTransform));
  if (!ft || !ft->as<FTOptions>()) return;
  const FTOptions& options = *ft->as<FTOptions>();
  // The size is normally the number of measured points. If linear prediction was used, as a flag
  // of the transform or as a step of its own, the transform's size replaces it: 4096 measured
  // points with a size of 8192 give 8192.
  int32_t size = doc.fid ? doc.fid->frame[s.Xindex].pts : 0;
  if ((options.flags & kFTLinearPrediction) || GetProcess(*doc.plan, PlanStep::Key(s.Xindex, kLinearPrediction)))
    size = options.size;
  Launch(ShellHooks().fourierMultiplet, doc, row, *ft, size, double(doc.selection.left), double(doc.selection.right));
}

bool RunWrapperAction(NMRdocument& doc, WrapperAction action, ActionSender sender, WrapperUI& ui) {
  if ((doc.flags & kDocDisposed) || !doc.spectrum) return false;
  if (Simulation(doc, action)) return true;
  if (Processing(doc, action, sender, ui)) return true;
  return RunPageAndViewAction(doc, action, sender, ui);
}

namespace {

// Relies on RunWrapperAction for a spectrum that is not null. True says that the action was
// recognised, not that it succeeded: a cancelled question or a missing selection still ends here.
bool Processing(NMRdocument& doc, WrapperAction a, ActionSender sender, WrapperUI& ui) {
  const WrapperHooks& h = ShellHooks();
  Spectrum& s = *doc.spectrum;
  using A = WrapperAction;
  switch (a) {
    case A::Fourier: FourierCommand(doc, sender); break;
    case A::Suppress: DoSuppress(doc, 1); break;
    case A::ReferenceDeconv: ReferenceDeconv(doc); break;
    case A::VisualWeighting: VisualWeighting(doc); break;
    case A::LinearPrediction: DoLP(doc, nullptr, 0); break;
    case A::AutoPhase: DoAutophase(doc, -1); break;
    case A::PhaseInversion: PhaseInversion(doc); break;
    case A::Magnitude: ToggleMagnitude(s); Refresh(doc, 1); break;
    case A::Baseline: Baseline(doc, sender.tag); break;
    case A::StraightLine: DoStraight(doc); break;
    case A::ClearCorrection: DoManualBaseline(doc, 2, nullptr, 0); break;
    case A::MakeReal: MakeReal(doc); break;
    case A::T1Noise: T1Noise(doc); break;
    case A::Binning: DoBins(doc, nullptr, false); break;
    case A::Smooth: Launch(h.smoothInteractive, doc); break;
    case A::Symmetrize: Symmetrize(doc, sender.tag); break;
    case A::Covariance: Covariance(doc, sender.tag); break;
    case A::Dosy: Launch(h.monoExponentialDosy, doc); break;
    case A::DosyQR: Launch(h.qrDosy, doc); break;
    case A::DosyCoeff: Launch(h.diffusionCoeffDialog, doc); break;
    case A::Multiplet: MultipletCommand(doc); break;
    case A::Deconvolution: Deconvolution(doc); break;
    case A::ProcessFolder: Launch(h.launchPlanning, doc, bool(doc.performed & kPerformedBinning)); break;
    case A::OriginalParameters: Launch(h.originalParameters, doc); break;
    case A::Metadata: EditTitle(doc, nullptr); break;
    case A::Extract: ExtractCommand(doc, sender.tag); break;
    case A::Repeat: RepeatOrReload(doc, true, sender); break;
    case A::Reload: RepeatOrReload(doc, false, sender); break;
    case A::AutoIntegrate: AutoCutting(doc, nullptr, sender.tag == 507 ? 4 : 0); break;
    case A::DeleteAllIntegrals: DeleteAllIntegrals(doc, ui); break;
    case A::RemoveFrequencies: RemoveFrequencies(doc); break;
    // The plan may be absent; the action then counts as handled and nothing is copied.
    case A::CopyProcessing: if (doc.plan) CopyProcessing(*doc.plan, doc.performed); break;
    case A::Save: ui.save(); break;
    case A::Revert: ui.revert(); break;
    case A::PageLayout: ui.runPageLayout(); break;
    default: return false;
  }
  return true;
}

}  // namespace
