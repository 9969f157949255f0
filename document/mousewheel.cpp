/*
 * Turns one wheel event into a pan, a zoom or a change of scale on the page's first layout.
 * Sideways movement is handled first and can combine with the vertical part, whose effect depends
 * on the modifiers, the kind of plot and the pointer's place relative to the layout's box. Pan
 * fractions are kept in the document between events.
 */
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/inputhooks.h"
#include "document/keyboard.h"
#include "document/nmrdocument.h"

namespace {

constexpr uint32_t kAnyModifier = kModShift | kModControl | kModOption | kModCommand;

// Whole steps of a pan; the fraction waits for the next wheel event.
int PanSteps(double& carry, double delta) {
  // With 0.4 carried and a delta of 0.8, the total 1.2 gives one step and carries 0.2.
  if (!std::isfinite(delta)) return 0;
  const double total = carry + delta;
  const int steps = static_cast<int>(std::clamp(std::trunc(total), -1000.0, 1000.0));
  carry = total - steps;
  // A carry this large arises when the clamp cut the steps: 1500 pans 1000, and the other 500 are
  // dropped rather than panned later.
  if (std::fabs(carry) >= 1) carry = 0;
  return steps;
}

float Scaled(float value, double k) { return static_cast<float>(value * k); }

}  // namespace

void DoMouseWheel(NMRdocument& doc, uint32_t modifiers, double viewX, double viewY, double dx, double dy) {
  if (!doc.spectrum || !doc.page || doc.page->layouts.empty()) return;
  Spectrum& s = *doc.spectrum;
  Layout& L = doc.page->layouts.front();
  const bool mighty = global && global->has(kPrefMightyMouseScrolls);
  // 1. Sideways scrolling pans X.
  bool panned = false;
  if (mighty && dx != 0 && std::isfinite(dx)) {
    if (const int n = PanSteps(doc.wheelCarry[0], dx); n != 0) {
      ScalePanOrShrink(L.X, n, n, s.frame[s.Xindex]);
      panned = true;
    }
  }
  // 2.
  if (dy == 0 || !std::isfinite(dy)) {
    if (panned) Refresh(doc, 1);
    return;
  }
  // 3. Upward scrolling (v > 0) zooms in with command, else scales.
  const double v = -dy;
  if (modifiers & kModCommand) {
    DoKeyDown(doc, v > 0 ? kKeyHome : kKeyEnd, kModControl);
    return;
  }
  // One unit up gives 1.09, one down 0.91. The lower bound keeps k positive for large downward
  // deltas, so the divisions below neither flip a sign nor meet zero.
  const double k = std::clamp(1 + 0.09 * v, 0.3, 3.0);
  if (!L.is2D() || !s.Yindex) {
    if (modifiers & kModOption)
      L.ratio = static_cast<float>(L.ratio / k);
    else
      L.threshold = Scaled(L.threshold, k);
  } else {
    // The box is in page coordinates, so the pointer is divided by the zoom before the comparison.
    const double zoom = doc.zoom > 0 ? doc.zoom : 1;
    const double x = viewX / zoom, y = viewY / zoom;
    const PageRect& b = L.box;
    if (y < b.y || y > b.y + b.height) {
      L.hproj = static_cast<float>(L.hproj / k);
      hook::OMUpdate(doc);
    } else if (x >= b.x && x <= b.x + b.width) {
      if (mighty && !(modifiers & kAnyModifier)) {
        // Y pans only once its dimension is transformed; the carry is updated either way.
        if (const int n = PanSteps(doc.wheelCarry[1], v); n != 0 && s.Yindex > s.level)
          ScalePanOrShrink(L.Y, n, n, s.frame[s.Yindex]);
      } else {
        L.threshold = Scaled(L.threshold, k);
        L.hproj = Scaled(L.hproj, k);
        L.vproj = Scaled(L.vproj, k);
      }
    } else {
      L.vproj = static_cast<float>(L.vproj / k);
      hook::OMUpdate(doc);
    }
  }
  // 4.
  Refresh(doc, 1);
}
