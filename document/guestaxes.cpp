// Guests' axes against the host's: matching frames, the vertical trace, names and amplifications
// of the spectra shown together, and extraction in step with the host.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/displaybuffer.h"
#include "core/readouts.h"
#include "document/guest.h"
#include "document/nmrdocument.h"

namespace {

// |a - b| relative to b; infinite when b is 0 and a is not.
double Relative(double a, double b) {
  // Equality is tested first so that two zeros count as equal and do not reach the infinite case.
  if (a == b) return 0;
  if (b == 0) return std::numeric_limits<double>::infinity();
  return std::fabs(a - b) / std::fabs(b);
}

const NMRFrame& XFrame(const Spectrum& s) { return s.frame[std::clamp<int>(s.Xindex, 0, 3)]; }

double PpmPerPoint(const NMRFrame& f) { return f.pts > 0 ? static_cast<double>(f.range) / f.pts : 0; }

// A UTF-8 text cut to at most n bytes without splitting a character.
std::string CutUTF8(std::string s, size_t n) {
  if (s.size() <= n) return s;
  // s[cut] is the first byte to be dropped. While it is a continuation byte the cut moves back to
  // the start of that character: 30 ASCII bytes and a two-byte character, cut at 31, leave 30
  // bytes.
  size_t cut = n;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
  return s;
}

}  // namespace

// Both tolerances are relative to b, so swapping the arguments can change the answer near the
// limit. The negated comparisons make a NaN fail, and shift is written only on a match.
bool MatchingFrame(const NMRFrame& a, const NMRFrame& b, double& shift) {
  if (a.mass != b.mass) return false;
  if (!(std::fabs(a.MHz - b.MHz) <= 0.01 * std::fabs(b.MHz))) return false;
  if (!(std::fabs(a.range - b.range) <= 0.05 * std::fabs(b.range))) return false;
  // A centre is start + range / 2. With a from 1 over 10 and b from 0.5 over 10.4, the centres are
  // 6 and 5.7, and the sum gives 0.5 - 0.2 = 0.3.
  shift = static_cast<double>(a.start) - b.start + (static_cast<double>(a.range) - b.range) / 2;
  return true;
}

bool MatchingWindow(const NMRdocument& doc, const NMRFrame& frame, double& shift) {
  if (!doc.spectrum) return false;
  // The first match from frame 3 downwards supplies shift, even when a lower frame would also
  // match.
  for (int d = 3; d >= 1; --d)
    if (MatchingFrame(doc.spectrum->frame[d], frame, shift)) return true;
  return false;
}

bool BetterVertical(const NMRFrame& hostX, const NMRFrame& hostY, const Spectrum& guest) {
  const NMRFrame& g = XFrame(guest);
  // A known isotope decides alone. When both host axes carry that isotope the answer is still
  // true, and DrawTraces then uses AxesDiffer to allow the horizontal trace as well.
  if (g.mass != 0) return g.mass == hostY.mass;
  if (hostY.mass == 0 && g.atom == hostY.atom) return true;
  if (hostY.atom == '.') return false;
  // Without an isotope the nearer axis wins, by the summed relative differences of frequency and
  // width. A tie, or two infinite sums, leaves the guest horizontal.
  const double toX = Relative(g.MHz, hostX.MHz) + Relative(g.range, hostX.range);
  const double toY = Relative(g.MHz, hostY.MHz) + Relative(g.range, hostY.range);
  return toY < toX;
}

std::string NameOfSpectrum(const NMRdocument& doc) {
  std::string title = CopyDocumentTitle(doc);
  // "/data/abc/12/pdata/1" first loses this suffix and then yields "12"; without that step such
  // titles would all be named "1".
  const std::string pdata = "/pdata/1";
  if (title.size() >= pdata.size() && title.compare(title.size() - pdata.size(), pdata.size(), pdata) == 0)
    title.resize(title.size() - pdata.size());
  while (title.size() > 1 && title.back() == '/') title.pop_back();
  if (size_t slash = title.rfind('/'); slash != std::string::npos) title = title.substr(slash + 1);
  return CutUTF8(title, 31);
}

int GetNamedSpectra(NMRdocument& doc, bool oneD, std::vector<Spectrum*>& spectra, std::vector<std::string>& names,
                    std::vector<double>& amplifications) {
  // The three lists run in parallel, one index per spectrum, and are emptied first so that an
  // early return of 0 leaves nothing stale.
  spectra.clear();
  names.clear();
  amplifications.clear();
  if (!doc.spectrum) return 0;
  Spectrum& host = *doc.spectrum;
  const int wanted = oneD ? 1 : Dimensionality(doc);
  if (Dimensionality(doc) != wanted) return 0;
  const NMRFrame& hx = XFrame(host);
  auto take = [&](NMRdocument& d, double amplification) {
    Spectrum& s = *d.spectrum;
    if (oneD) {
      const NMRFrame& x = XFrame(s);
      // At 0.001 ppm per point in the host, a guest at 0.0015 gives 1.5 and is taken, one at
      // 0.0025 gives 2.5 and is not. A host without points gives 0, which refuses the guests; the
      // host itself skips this test.
      const double ratio = PpmPerPoint(hx) > 0 ? PpmPerPoint(x) / PpmPerPoint(hx) : 0;
      if (&d != &doc && (x.mass != hx.mass || x.atom != hx.atom || !(ratio >= 0.5 && ratio <= 2))) return;
      if (s.flags & kSpecBufferStale) FillBuffer(s);
    }
    spectra.push_back(&s);
    names.push_back(NameOfSpectrum(d));
    amplifications.push_back(amplification);
  };
  take(doc, 1);
  if (doc.guests)
    for (auto it = doc.guests->rbegin(); it != doc.guests->rend(); ++it) {
      const Guest* g = it->get();
      // A disposed document can stay in the list until DrawAllGuests erases its entry, so it is
      // passed over here.
      if (!g || !g->document || !g->document->spectrum || (g->document->flags & kDocDisposed)) continue;
      if (Dimensionality(*g->document) != wanted) continue;
      take(*g->document, g->amplification);
    }
  return static_cast<int>(spectra.size());
}

double NormalizedAmplification(const Guest& guest, const Layout& layout, const Spectrum& host) {
  if (!guest.document || !guest.document->spectrum) return 1;
  Spectrum& s = *guest.document->spectrum;
  const bool guest2D = s.Yindex != 0;
  if (guest2D && !layout.is2D()) return 1;
  // The axes are rearranged on a copy; the inset itself must keep its own.
  Layout copy = layout;
  if (!guest2D && layout.is2D()) {
    // A projection along the host axis the guest belongs to.
    const NMRFrame& hx = host.frame[std::clamp<int>(host.Xindex, 0, 3)];
    const NMRFrame& hy = host.frame[std::clamp<int>(host.Yindex, 0, 3)];
    if (BetterVertical(hx, hy, s)) {
      // A vertical trace is drawn turned by 90 degrees: it runs along the inset's Y axis and its
      // intensity extends over the box width. X has to be taken from Y before Y is cleared below.
      copy.X = copy.Y;
      copy.box.height = layout.box.width;
    }
    copy.Y = LayoutAxis();
  }
  float threshold = 0;  // stays 0 when the guest shows nothing there
  uint32_t mode = copy.mode;
  AdjustIntensityScale(s, copy.X, copy.is2D() ? &copy.Y : nullptr, copy.box.height, threshold, copy.ContourLev, mode);
  if (!(threshold != 0) || !std::isfinite(threshold)) return 1;
  // DrawOverlay divides the inset's threshold by the amplification, so the guest ends up drawn at
  // half its own threshold: 100 in the inset and 50 for the guest give 4, and 100 / 4 = 25.
  return 2.0 * layout.threshold / threshold;
}
