/*
 * Produces a PDF through the installed maker, or, with none installed, draws each page into a
 * throwaway recording context and returns no bytes.
 */
#include "platform/pagedoutput.h"

#include "platform/recordingcontext.h"

namespace {

PDFMaker& Maker() {
  static PDFMaker maker;
  return maker;
}

}  // namespace

PDFMaker InstallPDFMaker(PDFMaker maker) {
  PDFMaker old = std::move(Maker());
  Maker() = std::move(maker);
  return old;
}

std::vector<uint8_t> MakePDF(double width, double height, int pageCount, const PageDrawer& draw) {
  // Phrased as a negation so that a NaN size is refused too.
  if (!(width > 0 && height > 0) || pageCount < 1) return {};
  if (Maker()) return Maker()(width, height, pageCount, draw);
  for (int i = 0; i < pageCount; ++i) {
    RecordingDrawContext ctx({0, 0, width, height});
    draw(ctx, i);
  }
  return {};
}
