// Guests drawn into the host's page: overlays in every inset (a 1D guest on a 2D map becomes a
// trace beside the map) and replica boxes of other pages.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "document/spectrumdrawing.h"

namespace {

const NMRFrame& Frame(const Spectrum& s, int d) { return s.frame[std::clamp(d, 0, 3)]; }

// The two axes of a 2D host count as different when their isotopes differ or, without isotopes,
// their frequencies or widths differ by more than 1 %.
bool AxesDiffer(const NMRFrame& x, const NMRFrame& y) {
  if (x.mass != y.mass) return true;
  if (x.mass != 0) return false;
  auto off = [](double a, double b) { return std::fabs(a - b) > 0.01 * std::fabs(b); };
  return off(x.MHz, y.MHz) || off(x.range, y.range);
}

// A 1D guest on a 2D inset: a horizontal trace above (or below) the box and a vertical one
// beside it, each when its projection amplification is not 0.
void DrawTraces(Spectrum& guest, const Spectrum& host, DrawContext& ctx, const Layout& copy, double gap,
                double resolution) {
  const NMRFrame& hx = Frame(host, host.Xindex);
  const NMRFrame& hy = Frame(host, host.Yindex);
  const bool differ = AxesDiffer(hx, hy);
  const bool vertical = BetterVertical(hx, hy, guest);
  if (!(differ && vertical) && copy.hproj != 0) {
    Layout h = copy;
    h.Y = LayoutAxis();
    h.mode &= ~uint32_t(kModeClip);
    if (copy.mode & kModeScaleOnTop) {
      h.box.y = copy.box.y - gap;
      h.threshold = -copy.threshold;
    } else {
      h.box.y = copy.box.y + copy.box.height + gap;
    }
    h.threshold /= copy.hproj;
    DrawSpectrum(guest, ctx, h, nullptr, resolution);
  }
  if ((!differ || vertical) && copy.vproj != 0) {
    Layout v = copy;
    v.X = copy.Y;
    v.Y = LayoutAxis();
    v.mode &= ~uint32_t(kModeClip);
    v.box = {0, 0, copy.box.height, copy.box.width};
    double x = copy.box.x - gap;
    if (copy.mode & kModeScaleOnLeft) {
      x = copy.box.x + copy.box.width + gap;
      v.threshold = -v.threshold;
    }
    v.threshold /= copy.vproj;
    ctx.saveGState();
    ctx.translateCTM(x, copy.box.y);
    ctx.rotateCTM(std::numbers::pi / 2);
    DrawSpectrum(guest, ctx, v, nullptr, resolution);
    ctx.restoreGState();
  }
}

void DrawOverlay(NMRdocument& host, Guest& g, DrawContext& ctx, double gap, double resolution) {
  Spectrum& guest = *g.document->spectrum;
  const Spectrum& hs = *host.spectrum;
  const bool guest2D = guest.Yindex != 0, host2D = hs.Yindex != 0;
  if (guest2D && !host2D) return;
  const float amplification = g.amplification != 0 ? g.amplification : 1e-9f;
  for (const Layout& inset : host.page->layouts) {
    Layout copy = inset;
    copy.box.x += g.horizontalOffset;
    copy.box.y += g.verticalOffset;
    copy.threshold /= amplification;
    if (guest2D == host2D)
      DrawSpectrum(guest, ctx, copy, nullptr, resolution);
    else
      DrawTraces(guest, hs, ctx, copy, gap, resolution);
  }
}

// The other document's page in its box, at the host's zoom (a replica draws without its own
// replicas, so mutual replicas end).
void DrawReplica(NMRdocument& host, Guest& g, DrawContext& ctx) {
  NMRdocument& other = *g.document;
  if (!other.page) return;
  ctx.saveGState();
  ctx.translateCTM(g.horizontalOffset, g.verticalOffset);
  ctx.clipToRect({0, 0, double(other.pageWidth), double(other.pageHeight)});
  DrawInContext(other, ctx, host.zoom > 0 ? host.zoom : 1);
  ctx.restoreGState();
}

}  // namespace

void DrawAllGuests(NMRdocument& host, DrawContext& ctx, double resolution, bool withReplicas) {
  if (!host.guests || !host.page || !host.spectrum) return;
  const double gap = global ? global->gap : 2;
  // Documents disposed meanwhile are forgotten.
  std::erase_if(*host.guests, [](const std::unique_ptr<Guest>& g) {
    return !g || !g->document || (g->document->flags & kDocDisposed);
  });
  bool later = false;
  for (auto it = host.guests->rbegin(); it != host.guests->rend(); ++it) {
    Guest& g = **it;
    NMRdocument& other = *g.document;
    if (&other == &host || g.hidden) continue;
    if (other.flags & kDocBeingBuilt) {
      later = true;
      continue;
    }
    if (!other.spectrum) continue;
    if (!g.replica)
      DrawOverlay(host, g, ctx, gap, resolution);
    else if (withReplicas)
      DrawReplica(host, g, ctx);
  }
  if (later) RefreshLater(host);
}
