/*
 * Turns spectra and documents into stable text that can be compared between runs, and dumps raw
 * points to files. One summary covers the data as imported, with checksums over all points;
 * another the processed result with its largest point and tallest peaks; a third what was restored
 * from a saved document. They only read their arguments and do not depend on each other.
 */
#include "tests/tools/inspect_summary.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/peaks.h"
#include "document/nmrdocument.h"
#include "platform/numtext.h"

namespace {

// Nine significant digits are enough to tell any two different floats apart.
std::string G(double v) { return FormatC("%.9g", v); }

// FNV-1a over the bit patterns of the values.
uint64_t Checksum(const std::vector<float>& v) {
  uint64_t h = 1469598103934665603ull;
  for (float f : v) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // The bytes are taken by shifting, lowest first, so the sum is the same whatever the machine's
    // byte order. Values with different bits, such as 0 and -0, give different input.
    for (int b = 0; b < 4; ++b) {
      h ^= (u >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace

std::string NucleusName(const NMRFrame& f) {
  // The point and zero are special marks and must be caught before the name is put together.
  // Otherwise mass 13 with C gives 13C, and mass 23 with N and a gives 23Na.
  if (f.atom == '.') return ".";
  if (f.atom == 0) return "-";
  std::string n = f.mass ? std::to_string(f.mass) : "";
  n += static_cast<char>(f.atom);
  if (f.lower) n += static_cast<char>(f.lower);
  return n;
}

std::string InspectSummary(const std::string& path, const FID& fid, const Spectrum& s) {
  std::string out;
  out += "path " + path + "\n";
  out += "format " + fid.label + "\n";
  for (int i = 0; i < 4; ++i) {
    const NMRFrame& f = s.frame[i];
    out += FormatC("frame %d pts %d", i, f.pts);
    if (i > 0)
      out += " range " + G(f.range) + " start " + G(f.start) + " MHz " + G(f.MHz) + " nucleus " + NucleusName(f) +
             " ph " + G(f.ph[0]) + " " + G(f.ph[1]) + " timeshift " + G(f.timeshift);
    out += "\n";
  }
  out += FormatC("indexes %d %d %d\n", s.Xindex, s.Yindex, s.Zindex);
  out += FormatC("level %d\n", s.level);
  out += FormatC("flags 0x%02x\n", s.flags);
  out += FormatC("TotalSize %lld\n", static_cast<long long>(TotalSize(s)));
  out += "first";
  for (size_t k = 0; k < 4 && k < s.Rdata.size(); ++k) {
    out += " " + G(s.Rdata[k]);
    // A negative number brings its own sign, so plus is added only for the others: 1.5 and 2 print
    // as 1.5+2i, 1.5 and -2 as 1.5-2i.
    if (k < s.Idata.size()) out += (s.Idata[k] < 0 ? "" : "+") + G(s.Idata[k]) + "i";
  }
  out += "\n";
  out += FormatC("checksum re %016llx", static_cast<unsigned long long>(Checksum(s.Rdata)));
  // Without imaginary data the im part is left out rather than printed as the checksum of nothing.
  if (!s.Idata.empty()) out += FormatC(" im %016llx", static_cast<unsigned long long>(Checksum(s.Idata)));
  out += "\n";
  return out;
}

std::string ProcessedSummary(const NMRdocument& doc) {
  const Spectrum& s = *doc.spectrum;
  const int axes[3] = {s.Xindex, s.Yindex, s.Zindex};
  const char* const names[3] = {"X", "Y", "Z"};
  std::string out = "processed dimensions";
  int64_t points = 1;
  for (int a = 0; a < 3; ++a)
    if (axes[a] >= 1 && axes[a] <= 3) {
      out += FormatC(" %s %d (%d pts)", names[a], axes[a], s.frame[axes[a]].pts);
      // An axis without points counts as one, so it does not wipe out the product.
      points *= std::max(s.frame[axes[a]].pts, 1);
    }
  out += "\n";
  out += FormatC("processed level %d performed 0x%08x\n", s.level, doc.performed);
  // The largest value of the first block (a 1D spectrum: of its data points).
  const int64_t n = std::min<int64_t>(points, static_cast<int64_t>(s.Rdata.size()));
  int64_t top = 0;
  // The strict comparison keeps the first of several equal maxima.
  for (int64_t k = 1; k < n; ++k)
    if (s.Rdata[k] > s.Rdata[top]) top = k;
  if (n > 0) {
    out += FormatC("processed largest %.5g at", s.Rdata[top]);
    // X varies fastest, so the index is taken apart by remainder and division. With 4 points in X,
    // index 6 gives X 6 % 4 = 2 and leaves 6 / 4 = 1 for Y.
    int64_t rest = top;
    for (int a = 0; a < 3; ++a)
      if (axes[a] >= 1 && axes[a] <= 3) {
        // At least 1, as this is the divisor below; it matches the product above.
        const int32_t pts = std::max(s.frame[axes[a]].pts, 1);
        out += FormatC(" %.4f ppm (%s)", IndexToPpm(s.frame[axes[a]], rest % pts), names[a]);
        rest /= pts;
      }
    out += "\n";
  }
  // In 1D, the ten tallest local maxima, placed by their parabola.
  if (s.Yindex == 0 && n > 2) {
    std::vector<int32_t> tops;
    // The ends are left out because each candidate needs both neighbours. Rising strictly on the
    // left but not on the right counts a flat top once: in 1, 3, 3, 2 only the first 3 qualifies.
    for (int32_t k = 1; k + 1 < n; ++k)
      if (s.Rdata[k] > s.Rdata[k - 1] && s.Rdata[k] >= s.Rdata[k + 1] && s.Rdata[k] > 0) tops.push_back(k);
    // Stable, so peaks of equal height stay in index order and the output does not vary.
    std::stable_sort(tops.begin(), tops.end(), [&s](int32_t a, int32_t b) { return s.Rdata[a] > s.Rdata[b]; });
    if (tops.size() > 10) tops.resize(10);
    out += "processed peaks";
    for (int32_t k : tops)
      out += FormatC(" %.4f", index2ppm(s.frame[s.Xindex], PeakFind(s.Rdata.data(), static_cast<int32_t>(n), k, nullptr, nullptr)));
    out += "\n";
  }
  return out;
}

bool DumpPoints(const Spectrum& s, const std::string& prefix) {
  auto write = [](const std::vector<float>& v, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (float f : v) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      // Written byte by byte, lowest first, so the files are little-endian on every machine.
      unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
      out.write(reinterpret_cast<const char*>(b), 4);
    }
    return static_cast<bool>(out);
  };
  // The real part goes first, and if it fails no imaginary file is tried. A spectrum without
  // imaginary data succeeds without a .im file.
  if (!write(s.Rdata, prefix + ".re")) return false;
  return s.Idata.empty() || write(s.Idata, prefix + ".im");
}

std::string RestoredSummary(const NMRdocument& doc) {
  std::string out = "restored plan";
  if (doc.plan)
    for (const auto& step : *doc.plan) out += FormatC(" %s/f%d", PlanKindName(step->kind()), step->dimension());
  out += "\n";
  out += FormatC("restored integrals %zu", doc.integrals.size());
  for (const IntegralRegion& r : doc.integrals) out += FormatC(" %.4f:%.4f", r.xHigh, r.xLow);
  out += "\n";
  out += FormatC("restored peaks %zu (%d per peak)", doc.peaks.count(), doc.peaks.perPeak);
  // The limit is ten stored values, not ten peaks; with several values per peak fewer peaks are
  // shown.
  for (size_t i = 0; i < std::min<size_t>(doc.peaks.values.size(), 10); ++i) out += FormatC(" %.4f", doc.peaks.values[i]);
  out += "\n";
  out += FormatC("restored pages %d (current %d) notes %zu guests %zu axes %d %d %d\n", NumberOfPages(doc),
                 doc.pageNumber, doc.notes.size(), doc.guests ? doc.guests->size() : size_t{0}, doc.xyzIndex[0],
                 doc.xyzIndex[1], doc.xyzIndex[2]);
  const std::pair<const char*, const std::string*> texts[] = {{"title", &doc.optionalTitle},
                                                              {"formula", &doc.formula},
                                                              {"SMILES", &doc.smiles},
                                                              {"solvent", &doc.solvent},
                                                              {"pulse sequence", &doc.pulseSequence}};
  for (const auto& [name, text] : texts)
    if (!text->empty()) out += std::string("restored ") + name + " " + *text + "\n";
  return out;
}
