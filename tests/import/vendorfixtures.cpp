/*
 * Builds the bytes of small Varian, Jeol Delta and Jeol GX data sets and writes the first two to
 * disk, while GX parameters are returned as text. Numbers pass through PutBytes, with BitsOf
 * supplying the bit pattern of floating-point values. The Varian writer appends its fields in file
 * order, whereas the Delta writer fills a zeroed header at fixed offsets and then appends the
 * values. Sizes written in a header can be made to disagree with the bytes that follow, so tests
 * can produce damaged files as well as whole ones.
 */
#include "tests/import/vendorfixtures.h"

#include <sys/stat.h>

#include <cstring>

#include "import/detect.h"
#include "platform/numtext.h"
#include "tests/support/testsupport.h"

// Only the low bytes of bits are used, so a negative number can be passed once it is cast to an
// unsigned type. For 0x0102 with two bytes, big-endian order appends 01 02 and little-endian order
// 02 01.
void PutBytes(std::string& out, uint64_t bits, int bytes, bool little) {
  for (int i = 0; i < bytes; ++i) {
    int shift = little ? 8 * i : 8 * (bytes - 1 - i);
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

// The overload decides the width: a float fills only the low 32 bits and must be written with 4
// bytes, a double with 8. Passing a double where a float is stored would write half of the wrong
// pattern.
uint64_t BitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
uint64_t BitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

std::string NucleusText(const NMRFrame& f) {
  if (f.atom == '.') return ".";
  if (f.atom == 0) return "";
  // A mass of 0 is left out, so an atom 'X' without a mass gives "X", while mass 29 with 'S' and
  // 'i' gives "29Si".
  std::string n = f.mass ? std::to_string(f.mass) : "";
  n += static_cast<char>(f.atom);
  if (f.lower) n += static_cast<char>(f.lower);
  return n;
}

void FinishForTest(FID& fid, int code) { FinishDescriptor(fid, code, nullptr); }

// ---- Varian.

double VarianSample(int b, int t, int k) { return b * 1000 + t * 100 + k; }

// The leading 1 is the number of values, which comes before the value itself on a procpar line.
std::string Num(double v) { return "1 " + ShortestDouble(v); }
std::string Txt(const std::string& s) { return "1 \"" + s + "\""; }

std::string WriteVarianSet(const std::string& folder, const VarianSet& set) {
  ::mkdir(folder.c_str(), 0755);
  // The extra 28 bytes are the block header. The default set gives 1 * 8 * 4 + 28 = 60. An
  // explicit blockBytes changes only the number in the file header, not how the blocks are
  // written.
  const int32_t blockBytes = set.blockBytes ? set.blockBytes : set.traces * set.np * set.elementBytes + 28;
  std::string fid;
  // These six words, the two 16-bit fields and the last 32-bit field make up the 32-byte file
  // header, so their order is fixed.
  for (int32_t v : {set.blocks, set.traces, set.np, set.elementBytes, set.np * set.elementBytes, blockBytes})
    PutBytes(fid, static_cast<uint32_t>(v), 4, false);
  PutBytes(fid, 0, 2, false);
  PutBytes(fid, static_cast<uint16_t>(set.status), 2, false);
  PutBytes(fid, static_cast<uint32_t>(set.blockHeaders), 4, false);
  // The header above has already promised set.blocks blocks. A smaller storedBlocks therefore
  // produces a file that ends too early.
  const int stored = set.storedBlocks < 0 ? set.blocks : set.storedBlocks;
  // Bit 0x8 selects floats and takes precedence over bit 0x4, which selects 32-bit integers. With
  // neither bit set, 4-byte elements are also written as floats. The default status 0x15 contains
  // 0x4, so it gives integers.
  const bool floats = (set.status & 0x8) || (!(set.status & 0x4) && set.elementBytes == 4);
  for (int b = 0; b < stored; ++b) {
    int16_t scale = 0, status = set.status;
    int32_t scans = 1;
    // The callback gets the defaults by reference and may change them for single blocks, for
    // instance to give one block its own scale or status.
    if (set.blockHeader) set.blockHeader(b, scale, status, scans);
    PutBytes(fid, static_cast<uint16_t>(scale), 2, false);
    PutBytes(fid, static_cast<uint16_t>(status), 2, false);
    PutBytes(fid, static_cast<uint16_t>(b + 1), 2, false);
    PutBytes(fid, 0, 2, false);
    PutBytes(fid, static_cast<uint32_t>(scans), 4, false);
    // With the 12 bytes before them, these 16 complete the 28 bytes counted in blockBytes.
    fid.append(16, '\0');  // the four values not read
    for (int t = 0; t < set.traces; ++t)
      for (int k = 0; k < set.np; ++k) {
        double v = VarianSample(b, t, k);
        if (set.elementBytes == 2) PutBytes(fid, static_cast<uint16_t>(static_cast<int16_t>(v)), 2, false);
        else if (floats) PutBytes(fid, BitsOf(static_cast<float>(v)), 4, false);
        else PutBytes(fid, static_cast<uint32_t>(static_cast<int32_t>(v)), 4, false);
      }
  }
  WriteTestFile(folder + "/fid", fid);

  if (set.writeProcpar) {
    std::vector<std::pair<std::string, std::string>> p = {
        {"sfrq", Num(400.1)}, {"sw", Num(4000)}, {"tn", Txt("H1")}, {"axis", Txt("p")}, {"seqfil", Txt("s2pul")}};
    // A parameter replaces an entry of the same name, including one added earlier in this loop, so
    // the last of several duplicates wins. Others are appended.
    for (const auto& [name, value] : set.parameters) {
      bool replaced = false;
      for (auto& entry : p)
        if (entry.first == name) {
          entry.second = value;
          replaced = true;
        }
      if (!replaced) p.emplace_back(name, value);
    }
    std::string text;
    // A parameter takes three lines: its name with attributes, the value line and a closing "0 ".
    // Entries with an empty value are skipped here, which is how a test removes a default.
    for (const auto& [name, value] : p)
      if (!value.empty()) text += name + " 1 1 1000000000 0 0 2 1 0 1 64\n" + value + "\n0 \n";
    WriteTestFile(folder + "/procpar", text);
  }
  if (!set.text.empty()) WriteTestFile(folder + "/text", set.text);
  return folder + "/fid";
}

// ---- Jeol Delta.

namespace {

constexpr uint32_t kSectionStart = 1360;

// Header fields are big-endian even if the values are little-endian. The replacement has the same
// length as what it replaces, so later offsets stay valid; the position must already exist in the
// string.
void PutAt(std::string& h, size_t at, uint64_t bits, int bytes) {
  std::string b;
  PutBytes(b, bits, bytes, false);
  h.replace(at, b.size(), b);
}

// A parameter record of the section: 16 bytes of unit and class, the 16-byte value, a 4-byte
// type and the name, so that the name lies in the slot after the value's.
void PutRecord(std::string& file, size_t at, const std::string& value, const std::string& name) {
  // Longer values are cut to 16 characters and shorter ones padded with spaces, so a record stays
  // 64 bytes: the name starts at 36 and takes the last 28.
  std::string v = value.substr(0, 16);
  v.resize(16, ' ');
  file.replace(at + 16, 16, v);
  std::string n = name;
  n.resize(28, ' ');
  file.replace(at + 36, 28, n);
}

int TileEdge(uint8_t format) { return format == 12 ? 4 : 32; }

}  // namespace

double DeltaValue(int part, int64_t row, int64_t column) { return part * 1e6 + row * 1000 + column; }

std::vector<double> DeltaValues(const DeltaSet& set) {
  // The stop offset is inclusive: 0 to 63 is 64 points.
  const int64_t X = int64_t(set.offsetStop[0]) - set.offsetStart[0] + 1;
  const bool twoD = set.format != 1;
  const bool phaseSensitive = twoD && set.types[0] != 1 && set.types[1] == 3;
  int64_t rows = twoD ? int64_t(set.offsetStop[1]) - set.offsetStart[1] + 1 : 1;
  if (phaseSensitive) rows *= 2;
  const int parts = set.types[0] == 1 ? 1 : 2;
  std::vector<double> v;
  for (int p = 0; p < parts; ++p) {
    if (!twoD) {
      for (int64_t c = 0; c < X; ++c) v.push_back(DeltaValue(p, 0, c));
      continue;
    }
    // Whole tiles, each half of a phase-sensitive axis on its own; an axis that does not fill
    // its last tile is padded to it.
    const int64_t B = TileEdge(set.format);
    const int64_t halves = phaseSensitive ? 2 : 1, height = rows / halves;
    // Integer division rounds up to whole tiles: 5 columns with an edge of 4 give (5 + 3) / 4 * 4
    // = 8. The loops then go by half, tile row, tile, and row and column within the tile. Rows of
    // the second half continue the numbering, so with a height of 4 its row 1 is encoded as row 5.
    const int64_t paddedX = (X + B - 1) / B * B, paddedHeight = (height + B - 1) / B * B;
    for (int64_t h = 0; h < halves; ++h)
      for (int64_t r = 0; r < paddedHeight; r += B)
        for (int64_t t = 0; t < paddedX; t += B)
          for (int64_t row = r; row < r + B; ++row)
            for (int64_t col = t; col < t + B; ++col)
              v.push_back(row < height && col < X ? DeltaValue(p, h * height + row, col) : kDeltaPadding);
  }
  return v;
}

std::string FilterDescription(const std::vector<int>& orders, const std::vector<int>& factors) {
  std::string d = "STOP_RIPPLE";
  d.resize(32, ' ');
  d += "\x01\x02" + std::to_string(orders.size());
  for (int o : orders) d += " " + std::to_string(o);
  d += "\x01ORDERS";
  // The text already ends 5 bytes after the "O", so 27 dots bring it to 32. The first factor must
  // start exactly there.
  d.resize(d.size() + 32 - 5, '.');  // 32 bytes after the "O"
  for (int f : factors) d += "\x03\x01" + std::to_string(f);
  return d;
}

std::string WriteDeltaSet(const std::string& path, const DeltaSet& set) {
  const size_t sectionEnd = 4000;
  // The buffer covers the whole parameter section even if dataStart is smaller, because the writes
  // below need their offsets to exist. It is cut or kept at dataStart just before the values are
  // appended.
  std::string file(std::max<size_t>(set.dataStart, sectionEnd), '\0');
  file.replace(0, 8, "JEOL.NMR");
  file[8] = set.little ? 1 : 0;
  file[12] = set.format == 1 ? 1 : 2;
  file[14] = static_cast<char>(set.format);
  file[24] = static_cast<char>(set.types[0]);
  file[25] = static_cast<char>(set.types[1]);
  file[33] = static_cast<char>(set.units[0]);
  file[35] = static_cast<char>(set.units[1]);
  file.replace(48, set.title.size(), set.title);
  file.replace(680, set.comment.size(), set.comment);
  for (int i = 0; i < 2; ++i) {
    PutAt(file, 208 + 4 * i, set.offsetStart[i], 4);
    PutAt(file, 240 + 4 * i, set.offsetStop[i], 4);
    PutAt(file, 272 + 8 * i, BitsOf(set.axisStart[i]), 8);
    PutAt(file, 336 + 8 * i, BitsOf(set.axisStop[i]), 8);
    PutAt(file, 1064 + 8 * i, BitsOf(set.base[i]), 8);
    PutAt(file, 1128 + 8 * i, BitsOf(set.zero[i]), 8);
  }
  PutAt(file, 1212, kSectionStart, 4);
  PutAt(file, 1216, sectionEnd - kSectionStart, 4);
  PutAt(file, 1284, set.dataStart, 4);
  // Records of the parameter section: 16 bytes of section header, then 64 bytes each.
  auto record = [](int k) { return kSectionStart + 16 + 64 * static_cast<size_t>(k); };
  if (!set.xDomain.empty()) PutRecord(file, record(6), set.xDomain, "X_DOMAIN");
  if (!set.yDomain.empty()) PutRecord(file, record(7), set.yDomain, "Y_DOMAIN");
  if (!set.filter.empty()) PutRecord(file, set.filterBeyondHeader ? record(26) : record(10), set.filter, "DIGITAL_FILTER");
  if (!set.filterDescription.empty()) file.replace(3200, set.filterDescription.size(), set.filterDescription);
  file.resize(set.dataStart, '\0');
  std::vector<double> values = set.values.empty() ? DeltaValues(set) : set.values;
  for (double v : values) PutBytes(file, BitsOf(v), 8, set.little);
  // The cut comes last, so the header still describes the full data.
  if (set.truncateTo >= 0) file.resize(static_cast<size_t>(set.truncateTo));
  WriteTestFile(path, file);
  return path;
}

// ---- Jeol GX.

std::string GXParameters(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string t = "GX-400 parameters\n";
  for (const auto& [key, value] : lines) t += key + " " + value + "\n";
  return t;
}
