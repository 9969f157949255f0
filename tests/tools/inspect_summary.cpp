#include "tests/tools/inspect_summary.h"

#include <cstring>
#include <fstream>

#include "platform/numtext.h"

namespace {

std::string G(double v) { return FormatC("%.9g", v); }

// FNV-1a over the bit patterns of the values.
uint64_t Checksum(const std::vector<float>& v) {
  uint64_t h = 1469598103934665603ull;
  for (float f : v) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int b = 0; b < 4; ++b) {
      h ^= (u >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace

std::string NucleusName(const NMRFrame& f) {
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
    if (k < s.Idata.size()) out += (s.Idata[k] < 0 ? "" : "+") + G(s.Idata[k]) + "i";
  }
  out += "\n";
  out += FormatC("checksum re %016llx", static_cast<unsigned long long>(Checksum(s.Rdata)));
  if (!s.Idata.empty()) out += FormatC(" im %016llx", static_cast<unsigned long long>(Checksum(s.Idata)));
  out += "\n";
  return out;
}

bool DumpPoints(const Spectrum& s, const std::string& prefix) {
  auto write = [](const std::vector<float>& v, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (float f : v) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
      out.write(reinterpret_cast<const char*>(b), 4);
    }
    return static_cast<bool>(out);
  };
  if (!write(s.Rdata, prefix + ".re")) return false;
  return s.Idata.empty() || write(s.Idata, prefix + ".im");
}
