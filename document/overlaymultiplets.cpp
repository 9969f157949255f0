// Multiplet labels with their splitting trees.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/inputhooks.h"
#include "document/multiplet.h"
#include "document/nmrdocument.h"
#include "document/overlay.h"
#include "document/overlayparts.h"

namespace {

// No tree draws more branches than this, whatever was typed as its class.
constexpr int64_t kMaxTreeBranches = 4096;

// Branches less one of the character starting a multiplicity: "d" 1, "t" 2, "q" 3, "qu"intet
// 4, "s"extet 5; the digits 7 and 8 (septet, octet) n - 1.
int Splitting(std::string_view text) {
  // Tree runs out of text when there are more couplings than class characters; each coupling left
  // over is then drawn as a doublet.
  if (text.empty()) return 1;
  switch (text[0]) {
    case 's': return 5;
    case 't': return 2;
    case 'q': return text.size() > 1 && text[1] == 'u' ? 4 : 3;
    // Characters not listed, 'd' as well as '0' and '1', give 1, so a coupling always splits into
    // at least two branches.
    default: return text[0] >= '2' && text[0] <= '9' ? text[0] - '1' : 1;
  }
}

// Draws the n + 1 branches of the first coupling, each a slanted then an upright piece, and
// recurses from every branch end with the next coupling, 2h lower. A zero or non-finite coupling
// ends the list. The result is the end point reached through the last branch of each level.
DPoint Tree(const float* J, int count, std::string_view text, DrawContext& ctx, double x, double y, double h,
            double k, int64_t branches) {
  if (count <= 0 || !std::isfinite(J[0]) || J[0] == 0) return {x, y};
  const int n = Splitting(text);
  // The product of the splittings so far is the number of branches on this level, so the limit
  // stops the growth before anything is drawn. With class "9999" the levels have 9, 81 and 729
  // branches, and the fourth, with 6561, is left out.
  branches *= n + 1;
  if (branches > kMaxTreeBranches || !std::isfinite(k)) return {x, y};
  const double spacing = J[0] * k;
  DPoint end{x, y};
  for (int i = 0; i <= n; ++i) {
    // Branches are centred on x: a triplet (n = 2) with spacing 14 gets the offsets -14, 0 and 14,
    // a doublet -7 and 7.
    const double bx = x + (i - n / 2.0) * spacing;
    DrawPath branch;
    branch.moveTo(x, y);
    branch.lineTo(bx, y - h);
    branch.lineTo(bx, y - 2 * h);
    ctx.strokePath(branch);
    end = Tree(J + 1, count - 1, text.empty() ? text : text.substr(1), ctx, bx, y - 2 * h, h, k, branches);
  }
  return end;
}

// Ends at the first zero or non-finite coupling, as Tree does. Signs are dropped because they do
// not affect the width.
double CouplingSum(const Multiplet& m) {
  double sum = 0;
  for (float j : m.J) {
    if (j == 0 || !std::isfinite(j)) break;
    sum += std::fabs(j);
  }
  return sum;
}

// The largest value of the display buffer around the multiplet.
double Highest(const Spectrum& s, const NMRFrame& f, double p, double hw) {
  const int64_t n = std::min<int64_t>(f.pts, static_cast<int64_t>(s.buffer.size()));
  // The upper ppm limit supplies the first index and the lower one the end. Both are widened by a
  // few points so that even a multiplet without couplings has some points to search.
  const double a = PpmToIndex(f, p + hw) - 2, b = PpmToIndex(f, p - hw) + 3;
  if (n <= 0 || !std::isfinite(a) || !std::isfinite(b)) return 0;
  // Clamped while still a double, because converting an out-of-range double to an integer is
  // undefined.
  const int64_t i0 = static_cast<int64_t>(std::clamp(a, 0.0, static_cast<double>(n)));
  const int64_t i1 = static_cast<int64_t>(std::clamp(b, 0.0, static_cast<double>(n)));
  double M = 0;
  bool any = false;
  for (int64_t i = i0; i < i1; ++i) {
    const double v = s.buffer[static_cast<size_t>(i)];
    // The flag lets the first finite value replace the initial 0, so a stretch of negative values
    // returns its own maximum.
    if (std::isfinite(v) && (!any || v > M)) M = v, any = true;
  }
  return M;
}

}  // namespace

// Entry to the recursion: a null list returns the starting point, and at most 8 couplings are
// followed. J must hold at least that many values or count of them.
DPoint JTree(const float* J, int count, std::string_view text, DrawContext& ctx, double x, double y, double h,
             double k) {
  if (!J) return {x, y};
  return Tree(J, std::min(count, 8), text, ctx, x, y, h, k, 1);
}

void MultipletLabels(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o) {
  const Layout& L = o.L;
  const NMRFrame& f = o.xFrame;
  if (!(f.MHz > 0) || !std::isfinite(f.MHz)) return;
  // Integer arithmetic keeps whole points: a page font of 10 gives 13.
  const double size = static_cast<int>(o.page.fontSize * 4 / 3);
  for (size_t i = doc.multiplets->size(); i-- > 0;) {
    Multiplet& m = *(*doc.multiplets)[i];
    const double p = m.position();
    if (!std::isfinite(p) || !BelongsToXFragments(L, p)) continue;
    // Half the coupling sum, converted from Hz to ppm: 7 and 3 Hz at 500 MHz give 5 / 500 = 0.01
    // ppm.
    const double hw = CouplingSum(m) * 0.5 / f.MHz;
    const double M = Highest(o.s, f, p, hw);
    const double x = PpmToDocX(L, p);
    double y = L.box.y + 4 * size;
    // Intensity divided by the threshold gives points above the baseline, as in PpmToDocY for 1D.
    // The label clears the peak by 5 percent plus four text sizes; a zero threshold leaves only
    // the latter.
    if (L.threshold != 0 && std::isfinite(M * 1.05 / L.threshold)) y += M * 1.05 / L.threshold;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    TextFrame frame{{TextRun{m.name, o.page.font, size, Pure(1), {}}}, TextAlignment::Left};
    const DPoint sz = ctx.textFrameSize(frame, 910, 910);
    const double w = sz.x, h = sz.y;
    ctx.drawTextFrame(frame, {x - w / 2, y, w, h});
    // The label rectangle is stored in the multiplet at each drawing, and the selection frame and
    // the tree below are placed from it.
    m.label = {x - w / 2, y - (0.7 * h + 2), w + 0.1 * size + 4, 1.5 * h + 4};
    if (!hook::MultipletSelected(doc, m)) continue;
    ctx.strokeRect({m.label.x, m.label.y, m.label.width, m.label.height});
    ctx.strokeLine(x, m.label.y, x, m.label.y - size);
    // The class text may fill its array without a terminating zero, hence the bounded length.
    const std::string_view text(m.classText, strnlen(m.classText, sizeof m.classText));
    // The last argument is points per Hz: 100 points per ppm at 500 MHz gives 0.2, so 7 Hz spreads
    // branches by 1.4 points.
    JTree(m.J, kMultipletCouplings, text, ctx, x, m.label.y - size, size, PixelPerPPM(L.X, L.box.width) / f.MHz);
  }
}
