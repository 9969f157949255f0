// The automatic phase correction command.
#include <algorithm>

#include "core/autophase.h"
#include "core/toolcursor.h"
#include "document/commands.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

void DoAutophase(NMRdocument& doc, int mode) {
  if (!doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  if (!s.hasImaginary()) return;
  if (s.Yindex != 0) {
    // A 2D plane: the phase of every transformed dimension (a half-transformed matrix gets its
    // direct dimension phased). The selected cross peak needs both dimensions transformed.
    SetCursor(30);
    if (doc.selectionState == 1 && (s.flags & kSpecHypercomplex) && s.level == 0) {
      // The selection holds X high, X low, Y high, Y low; the cross-peak search takes the
      // columns from X high to X low and the rows from Y low up to Y high.
      const Selection& sel = doc.selection;
      const float rectangle[4] = {std::max(sel.left, sel.right), std::min(sel.left, sel.right),
                                  std::min(sel.bottom, sel.top), std::max(sel.bottom, sel.top)};
      AutophaseSelection(s, rectangle, doc.xMarks.empty() ? 10000 : doc.xMarks.front(),
                         doc.yMarks.empty() ? 10000 : doc.yMarks.front());
    } else {
      AutophasePlane(s);
    }
    SetCursor(CurrentToolCursor());
  } else {
    // Only a transformed 1D spectrum has a phase to find.
    if (s.level > 0) return;
    std::vector<int32_t> list = CreateIndexList(doc, false);
    if (mode > 0 || (mode < 0 && doc.xMarks.empty() && doc.yMarks.empty())) list[0] = -1;
    AutophaseSpectrum(s, list);
  }
  Refresh(doc, 1);
}
