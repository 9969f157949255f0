// The page, and structure notes, as PDF on the pasteboard.
#include "document/chemstructure.h"
#include "document/clipboard.h"
#include "document/nmrdocument.h"
#include "document/notedrawing.h"
#include "document/pagecomposition.h"
#include "platform/pagedoutput.h"

Bytes StructureAsPDF(Note& note) {
  const double w = note.rect.right - note.rect.left, h = note.rect.bottom - note.rect.top;
  if (!(w > 0 && h > 0)) return {};
  // Drawing fits the box to the molecule: the copy is drawn, the note keeps its box.
  Note copy = note;
  return MakePDF(w, h, 1, [&](DrawContext& ctx, int) { DrawChemStructure(copy, ctx); });
}

bool CopyAsPDF(NMRdocument& doc, Pasteboard& pasteboard, PixelImage* image) {
  if (pasteboard.clear() != 0 || !doc.page) return false;
  const std::vector<uint8_t> pdf = PageAsPDF(doc);
  if (pdf.empty() || pasteboard.put(1, kPDFFlavour, pdf, false) != 0) return false;
  if (image)
    if (auto bitmap = CreateImageFromPDF(pdf, doc.page->width, doc.page->height)) *image = *bitmap;
  return true;
}
