// The guests reached by the keys, the tools, extraction and the overlay through their hooks.
#include "document/guest.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/toolhooks.h"

void InstallGuestHooks() {
  InputHooks& in = TheInputHooks();
  in.modifyGuest = [](NMRdocument& doc, float factor, int dx) {
    if (doc.guests) ModifyGuest(*doc.guests, factor, dx);
  };
  in.parallelExtract = [](NMRdocument& doc, const std::vector<uint8_t>* recipe, int mode) {
    if (!doc.guests || doc.guests->empty() || !doc.spectrum) return;
    // A new extract is compared with the spectrum it is taken from; leaving one, with the parent
    // the host goes back to.
    const Spectrum& s = *doc.spectrum;
    const NMRFrame* frames = recipe || !s.father ? s.frame : s.father->frame;
    ParallelExtract(*doc.guests, recipe ? ExtractRecipe(*recipe) : ExtractRecipe(mode), frames);
  };
  in.hiliteUfo = HiliteUfo;

  ToolHooks& tools = TheToolHooks();
  tools.hitUfo = HitUfo;
  tools.draggedUfo = DraggedUfo;
  tools.moveUfo = MoveUfo;
  tools.openUfo = OpenUfo;
  tools.setProgressiveOffset = [](NMRdocument& doc, int step) {
    if (doc.guests) SetProgressiveOffset(*doc.guests, step);
  };
}
