// The metadata command: nucleus, frequency and width of the raw data's frames.
#include "core/preferences.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"

void EditTitle(NMRdocument& doc, const NMRFrame* edited) {
  if (!doc.spectrum) return;
  // A simulation without a plan has no raw data of its own: its spectrum's frames are edited.
  NMRFrame* frames = doc.plan && doc.fid ? doc.fid->frame : doc.spectrum->frame;
  if (edited) {
    MoveNMRinfo(frames, edited);
    for (Spectrum* s = doc.spectrum.get(); s; s = s->father.get())
      if (s->frame != frames) MoveNMRinfo(s->frame, edited);
    if (global && global->has(kPrefDisplayTitle)) Refresh(doc, 1);
    return;
  }
  if (doc.solvent.empty() && doc.pulseSequence.empty() && doc.temperature == 0) LateRescue(doc);
  if (Hooks().showTitle) Hooks().showTitle(doc, frames);
}
