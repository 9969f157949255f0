#include <cmath>

#include "core/preferences.h"
#include "core/pure.h"
#include "core/readouts.h"
#include "document/documenthooks.h"
#include "document/layoutdecorations.h"
#include "document/nmrdocument.h"
#include "document/notedrawing.h"
#include "document/pagecomposition.h"
#include "document/spectrumdrawing.h"
#include "document/textdrawing.h"
#include "platform/services.h"

namespace {

bool Has(uint32_t bit) { return global && global->has(bit); }

// The zoom the page is drawn at: the given one, or the document's own for 0 (a zoom that is not
// a positive number counts as 1).
double EffectiveZoom(const NMRdocument& doc, double zoom) {
  const double z = zoom != 0 ? zoom : doc.zoom;
  return std::isfinite(z) && z > 0 ? z : 1;
}

// gDrawingFast for the time of one page: true only for the document's own view on screen.
class DrawingSpeed {
 public:
  explicit DrawingSpeed(bool fast) : saved_(gDrawingFast) { gDrawingFast = fast; }
  ~DrawingSpeed() { gDrawingFast = saved_; }
  DrawingSpeed(const DrawingSpeed&) = delete;
  DrawingSpeed& operator=(const DrawingSpeed&) = delete;

 private:
  bool saved_;
};

// The caller's graphics state comes back when the page is drawn (a replica box is drawn into its
// host's page).
class GStateScope {
 public:
  explicit GStateScope(DrawContext& ctx) : ctx_(ctx) { ctx_.saveGState(); }
  ~GStateScope() { ctx_.restoreGState(); }
  GStateScope(const GStateScope&) = delete;
  GStateScope& operator=(const GStateScope&) = delete;

 private:
  DrawContext& ctx_;
};

// The header lines above the main layout: on screen the optional title (with "iDisplayTitle");
// printed, the file name and the date ("iPrintFileName", "iPrintDate"), each a line lower, then
// the optional title ("iPrintTitle"); nothing on a PDF copy.
void DrawHeader(const NMRdocument& doc, DrawContext& ctx, const PageLook& look) {
  const Page& page = *doc.page;
  const Layout& main = page.layouts.front();
  const int fs = page.fontSize;
  double y = (main.mode & kModeClip) ? static_cast<int>(main.box.y + main.box.height + 0.5)
                                     : static_cast<int>(page.height + 0.5);
  double x = fs / 2 + 1;
  if (!main.is2D() && (main.mode & kModeFrequencies)) y -= 16 * (fs / 2 + 1);
  if (main.mode & (kModeScaleOnLeft | kModeClip)) x += main.box.x;
  if (look.screen) {
    if (Has(kPrefDisplayTitle)) WriteTextBlock(ctx, doc.optionalTitle, x, y, fs);
    return;
  }
  if (doc.flags & kDocPDFCopy) return;
  if (Has(kPrefPrintFileName)) {
    y -= fs + 2;
    ctx.showTextAtPoint(x, y, doc.fid ? CreateTitle(*doc.fid, 0) : std::string());
  }
  if (Has(kPrefPrintDate)) {
    y -= fs + 2;
    ctx.showTextAtPoint(x, y, TodayDate());
  }
  if (Has(kPrefPrintTitle)) WriteTextBlock(ctx, doc.optionalTitle, x, y, fs);
}

// A pending automatic scale: the main layout's threshold from the data it shows; a 1D main box
// then reaches the top of the page.
void SettleAutomaticScale(NMRdocument& doc) {
  Layout& main = doc.page->layouts.front();
  if (!(main.mode & kModeAutoScalePending)) return;
  AdjustIntensityScale(*doc.spectrum, main.X, main.is2D() ? &main.Y : nullptr, main.box.height, main.threshold,
                       main.ContourLev, main.mode);
  main.mode &= ~uint32_t(kModeAutoScalePending);
  if (!main.is2D()) main.box.height = doc.page->height - main.box.y;
}

// Every layout (only the main one while a dimension is in the time domain), main first, with its
// scales, simulated-shift labels and peak labels.
void DrawLayouts(NMRdocument& doc, DrawContext& ctx, const PageLook& look) {
  Page& page = *doc.page;
  Spectrum& s = *doc.spectrum;
  int options = kScaleTicks | kScaleGrid | kScaleUnitName;
  const Layout& main = page.layouts.front();
  if (!look.screen && !(doc.flags & kDocPDFCopy) && (main.mode & kModeGrid)) {
    DrawGridFirst(doc, ctx, main);
    options = kScaleTicks | kScaleUnitName;
  }
  IntegralInfo info{&doc.integrals, page.normalization != 0 ? 1.0 / page.normalization : 1.0, page.integralDigits,
                    static_cast<double>(page.fontSize)};
  const size_t count = s.level > 0 ? 1 : page.layouts.size();
  for (size_t i = 0; i < count && i < page.layouts.size(); ++i) {
    Layout& L = page.layouts[i];
    ctx.setLineCap(LineCap::Round);
    DrawSpectrum(s, ctx, L, &info, look.resolution);
    ctx.setLineCap(LineCap::Butt);
    ctx.saveGState();
    if (look.ownView) ctx.setFillColor(Pure(3));
    ctx.setShouldAntialias(false);
    DrawLayoutScales(doc, ctx, L, options);
    if (!doc.plan && look.ownView && Hooks().shiftLabels) Hooks().shiftLabels(doc, ctx);
    ctx.restoreGState();
    DrawPeakLabels(doc, ctx, L);
  }
}

}  // namespace

PageLook LookOfPage(const NMRdocument& doc, double zoom) {
  PageLook look;
  const bool pdf = doc.flags & kDocPDFCopy, printing = doc.flags & kDocPrinting;
  look.screen = !pdf && !printing;
  look.ownView = zoom == 0 && look.screen;
  if (look.screen) {
    const double r = Has(kPrefRetinaDisplay) ? 0.5 : 1;
    const double Z = EffectiveZoom(doc, zoom);
    look.resolution = r;
    look.lineWidth = Z > 1 ? r * 0.999 / Z : r;
  } else if (pdf) {
    look.lineWidth = ((global ? global->copyingLine : 15) + 1) / 32.0;
    look.resolution = ((global ? global->copyingResolution : 15) + 1) / 64.0;
  } else {
    look.lineWidth = ((global ? global->printingLine : 7) + 1) / 32.0;
    look.resolution = ((global ? global->printingResolution : 15) + 1) / 64.0;
  }
  return look;
}

void DrawInContext(NMRdocument& doc, DrawContext& ctx, double zoom) {
  if (!doc.page || doc.page->layouts.empty()) return;
  const PageLook look = LookOfPage(doc, zoom);
  DrawingSpeed speed(look.ownView);
  GStateScope scope(ctx);
  Page& page = *doc.page;

  // 1.-2. Font, background, ink.
  ctx.selectFont(page.font, page.fontSize);
  ctx.setTextDrawingMode(TextMode::Fill);
  ctx.setInterpolationQuality(InterpolationQuality::None);
  if (look.ownView) ctx.scaleCTM(EffectiveZoom(doc, 0), EffectiveZoom(doc, 0));
  if (zoom == 0) {
    ctx.setFillColor(Pure(0));
    ctx.fillRect({0, 0, static_cast<double>(page.width), static_cast<double>(page.height)});
  }
  ctx.setFillColor(Pure(1));

  // 3. Header lines.
  DrawHeader(doc, ctx, look);
  if (!doc.spectrum) return;

  // 4. Line width and a pending automatic scale.
  ctx.setLineWidth(look.lineWidth);
  SettleAutomaticScale(doc);

  // 5. The layouts, unless the page is a container of replica boxes.
  if (!(doc.flags & kDocReplicaContainer)) DrawLayouts(doc, ctx, look);

  // 6. Guests.
  if (doc.guests && !doc.guests->empty()) DrawGuests(doc, ctx, look.resolution, zoom == 0);

  // 7. A dimension still in the time domain: nothing more.
  if (doc.spectrum->level > 0) return;

  // 8.-10. Traces, notes, cross peaks.
  Layout& main = page.layouts.front();
  if (main.is2D() && main.plotMode() <= kGradientContours) DrawTraces(doc, ctx, main, look.resolution);
  if (main.mode & (kModeLabels | kModeNotes)) DrawAllNotes(doc, ctx, main);
  if (main.is2D() && (doc.flags & kDocManaged) && Hooks().crossPeakDrawPage) Hooks().crossPeakDrawPage(doc, ctx);
}
