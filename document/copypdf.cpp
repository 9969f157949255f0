// The page, and structure notes, as PDF on the pasteboard.
#include "document/clipboard.h"
#include "document/nmrdocument.h"

// PDF output comes with page composition; until then no PDF is made.
Bytes StructureAsPDF(Note&) { return {}; }

bool CopyAsPDF(NMRdocument&, Pasteboard&, PixelImage*) { return false; }
