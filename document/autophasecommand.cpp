// The automatic phase correction command.
#include "core/autophase.h"
#include "core/toolcursor.h"
#include "document/commands.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

void DoAutophase(NMRdocument& doc, int mode) {
  if (!doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  // Only transformed data have a phase to find.
  if (s.level > 0 || !s.hasImaginary()) return;
  if (s.Yindex != 0) {
    SetCursor(30);
    if (doc.selectionState == 1 && (s.flags & kSpecHypercomplex)) {
      const float rectangle[4] = {doc.selection.left, doc.selection.right, doc.selection.bottom, doc.selection.top};
      AutophaseSelection(s, rectangle, doc.xMarks.empty() ? 10000 : doc.xMarks.front(),
                         doc.yMarks.empty() ? 10000 : doc.yMarks.front());
    } else {
      AutophasePlane(s);
    }
    SetCursor(CurrentToolCursor());
  } else {
    std::vector<int32_t> list = CreateIndexList(doc, false);
    if (mode > 0 || (mode < 0 && doc.xMarks.empty() && doc.yMarks.empty())) list[0] = -1;
    AutophaseSpectrum(s, list);
  }
  Refresh(doc, 1);
}
