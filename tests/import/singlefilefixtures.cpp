/*
 * Builds small spectrum files byte by byte for the importer tests and opens them through
 * detection, import and decoding. The binary writers fill a HeaderBytes buffer at fixed offsets
 * and then append data by writing at its current end, so the header must have its full size before
 * the first value goes in. The sample functions are shared with the tests, which compute from them
 * what the decoder should return. ResourceFork and AppleDouble nest: the first makes a fork that
 * the second can wrap into a sidecar.
 */
#include "tests/import/singlefilefixtures.h"

#include <cmath>
#include <cstring>

#include "import/decoder.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

// Grows the buffer with zeros up to the end of the field and overwrites in place otherwise.
// Passing b.size() as the position therefore appends, and a field can be filled in later without
// moving what follows it.
void HeaderBytes::put(size_t at, uint64_t bits, int bytes) {
  std::string v;
  PutBytes(v, bits, bytes, little);
  if (b.size() < at + v.size()) b.resize(at + v.size(), '\0');
  b.replace(at, v.size(), v);
}
void HeaderBytes::f32(size_t at, float v) { put(at, BitsOf(v), 4); }
void HeaderBytes::f64(size_t at, double v) { put(at, BitsOf(v), 8); }
// Bytes go in as they are, without byte swapping, terminator or length limit. Callers cut the text
// to its field where a longer one would run into the next.
void HeaderBytes::text(size_t at, const std::string& s) {
  if (b.size() < at + s.size()) b.resize(at + s.size(), '\0');
  b.replace(at, s.size(), s);
}

// A dossier that cannot be filled returns the default Opened. The format is kept even when the
// importer gives no FID, so tests can tell a refusal from a failed detection. The recording
// services stay in place until decoding is done.
Opened OpenThroughDetection(const std::string& path) {
  Opened o;
  Dossier d;
  d.file = path;
  if (FillDossier(d) != 0) return o;
  ScopedRecordingServices services;
  XFileResult r = ReadXFile(&d, false);
  o.format = r.format;
  o.fid = std::move(r.fid);
  if (o.fid) o.decoded = ReadFID(*o.fid, o.spectrum);
  return o;
}

// ---- Alice.

float AliceValue(int part, int k) { return part == 0 ? static_cast<float>(k + 1) : -static_cast<float>(k + 1) / 2; }

std::string WriteAlice(const std::string& path, const AliceSet& s) {
  // The last field ends at 1474 + 2 = 1476, so the buffer covers at least that much while the
  // fields are written, however small the stated header is.
  HeaderBytes h(static_cast<size_t>(std::max(s.header, 1476)), true);
  h.put(0, s.first, 1);
  h.put(338, static_cast<uint32_t>(s.header), 4);
  h.f32(524, s.celsius);
  h.text(1014, s.solvent.substr(0, 10));
  h.text(1024, s.nucleus.substr(0, 10));
  h.f32(1034, s.mhz[0]);
  h.f32(1038, s.mhz[1]);
  h.f32(1042, s.mhz[2]);
  h.f32(1260, s.dwell);
  h.text(1304, s.pulse.substr(0, 16));
  h.put(1386, static_cast<uint32_t>(s.points), 4);
  h.put(1410, static_cast<uint32_t>(s.refIndex), 4);
  h.f32(1414, s.refPpm);
  h.put(1474, static_cast<uint16_t>(s.domain), 2);
  // Brings the header to its stated size, cutting fields beyond it, so that the data begins
  // exactly where the field at 338 says.
  h.b.resize(static_cast<size_t>(s.header));
  for (int part = 0; part < 2; ++part)
    for (int k = 0; k < s.points; ++k) h.f32(h.b.size(), AliceValue(part, k));
  WriteTestFile(path, h.b);
  return path;
}

// ---- Aspect.

std::string AspectBytes(double v, bool little) {
  uint8_t b[6] = {0, 0, 0, 0, 0, 0};
  if (v != 0) {
    int e = 0;
    double m = std::frexp(v, &e);  // v = m x 2^e, 0.5 <= |m| < 1
    // Negative mantissas are stored as m + 2: -1.5 is -0.75 x 2^1, so 1.25 is stored and the first
    // byte becomes 0xA0.
    if (m < 0) m += 2;
    const auto M = static_cast<uint64_t>(std::llround(m * 0x1p36));
    // Negative exponents wrap into 11 bits: 0.001 is 0.512 x 2^-9, and -9 becomes 0x7F7.
    const uint32_t E = static_cast<uint32_t>(e) & 0x7FF;
    b[0] = static_cast<uint8_t>(M >> 29);
    b[1] = static_cast<uint8_t>(M >> 21);
    b[2] = static_cast<uint8_t>(M >> 13);
    b[3] = static_cast<uint8_t>(E >> 3);
    // The fifth byte is shared: its upper three bits are the low end of the exponent, its lower
    // five are mantissa bits 8 to 12.
    b[4] = static_cast<uint8_t>(((E & 7) << 5) | ((M >> 8) & 0x1F));
    b[5] = static_cast<uint8_t>(M);
  }
  if (little) {
    std::swap(b[0], b[2]);
    std::swap(b[3], b[5]);
  }
  return std::string(reinterpret_cast<char*>(b), 6);
}

// The thousands give the row and the sign tells even from odd: row 2, value 10 is 2010, and row 0,
// value 11 is -11.
int32_t AspectSample(int row, int value) { return (value % 2 ? -1 : 1) * (row * 1000 + value); }

std::string WriteAspect(const std::string& path, const AspectSet& s) {
  HeaderBytes h(768, s.little);
  if (s.little) h.text(0, "\xF5\x84G");
  else h.text(0, "G\x84\xF5");
  h.text(48, s.title);
  h.put(129, s.c, 3);
  // AspectBytes has already arranged the bytes for the chosen order, so they go in as text; put
  // would arrange them as one integer instead.
  h.text(159, AspectBytes(s.width, s.little));
  h.put(166, s.word166, 2);
  h.text(231, AspectBytes(s.carrier, s.little));
  h.put(238, s.word238, 2);
  h.put(255, s.temperature, 3);
  h.text(471, AspectBytes(s.start, s.little));
  for (int r = 0; r < s.rows; ++r)
    for (uint32_t v = 0; v < s.c; ++v) h.put(h.b.size(), static_cast<uint32_t>(AspectSample(r, static_cast<int>(v))) & 0xFFFFFF, 3);
  // Added after the whole rows, these bytes imitate an incomplete last row.
  h.b.append(static_cast<size_t>(s.extraBytes), '\0');
  WriteTestFile(path, h.b);
  return path;
}

// ---- GE.

int32_t GEValue(int64_t k) { return static_cast<int32_t>(k % 2 ? -(k + 1) : k + 1); }

std::string WriteGE(const std::string& path, const GESet& s) {
  HeaderBytes h(876, !s.big);
  h.text(41, "NMR");
  h.put(74, s.f, 2);
  h.put(80, s.points, 2);
  h.put(82, s.bytesPerValue, 2);
  h.f32(368, s.width);
  h.put(372, static_cast<uint16_t>(s.x), 2);
  h.put(374, s.s1, 2);
  h.put(376, s.s2, 2);
  h.put(424, static_cast<uint32_t>(s.carrier), 4);
  // Zeros between header and points, which move the data away from offset 876.
  h.b.append(static_cast<size_t>(s.padding), '\0');
  int64_t values = s.dataValues;
  // A negative count means the data should match the header; another value is taken as it is, so a
  // file can hold less than it claims. With x = 0 and f = 6 there are 6 - 2 = 4 rows, and 16
  // points give 2 * 16 * 4 = 128 values.
  if (values < 0) {
    int d = s.x + 1 <= 1 && s.f > 2 ? 2 : std::clamp(s.x + 1, 1, 3);
    int64_t rows = d == 1 ? std::max<int64_t>(s.f, 1) : s.x == 0 ? s.f - 2 : d == 3 ? int64_t(s.s1) * s.s2 : int64_t(s.s1) * s.s2;
    values = 2 * int64_t(s.points) * rows;
  }
  for (int64_t k = 0; k < values; ++k) h.put(h.b.size(), static_cast<uint32_t>(GEValue(k)), s.bytesPerValue == 2 ? 2 : 4);
  WriteTestFile(path, h.b);
  return path;
}

// ---- MacFID.

std::string WriteMacFID(const std::string& path, const MacFIDSet& s) {
  HeaderBytes h(3072, false);
  h.put(1032, s.word1032, 4);
  h.text(1082, s.nucleus.substr(0, 8));
  h.f64(1186, s.carrier);
  h.f64(1194, s.halfWidth);
  for (uint64_t k = 0; h.b.size() + 4 <= s.size; ++k) h.f32(h.b.size(), static_cast<float>(k));
  // Fills up the last bytes too few for a float, or cuts the header when the size is below 3072.
  // For 4795 bytes, 430 floats end at 4792 and three zeros follow.
  h.b.resize(s.size, '\0');
  WriteTestFile(path, h.b);
  if (s.sidecar) {
    // The sidecar has the name of the file with "._" in front, in the same folder. Without a
    // slash, npos + 1 wraps to 0 and the whole path counts as the name.
    size_t slash = path.rfind('/');
    WriteTestFile(path.substr(0, slash + 1) + "._" + path.substr(slash + 1), AppleDouble("MDAT", ""));
  }
  return path;
}

// ---- MacNMR.

std::string WriteMacNMR(const std::string& path, const MacNMRSet& s) {
  HeaderBytes h(2048, false);
  h.put(4, s.title.size(), 2);
  h.put(6, s.version, 2);
  h.put(50, static_cast<uint32_t>(s.n), 4);
  h.text(58, s.nucleus);
  h.f64(162, s.carrier);
  h.f64(170, s.halfWidth);
  h.text(1024, s.title);
  for (int k = 0; k < 2 * s.n; ++k) h.f32(h.b.size(), static_cast<float>(k));
  // Leaves 430 zero bytes after the points before the trailing fields. With n = 64 the points end
  // at 2560 and the stored size goes to 2990; the offset follows at 2998.
  h.b.resize(8 * static_cast<size_t>(s.n) + 2478, '\0');
  h.put(h.b.size(), static_cast<uint32_t>(s.m), 4);
  h.put(h.b.size(), 0, 4);
  h.f64(h.b.size(), s.o);
  WriteTestFile(path, h.b);
  return path;
}

// ---- XEASY.

std::string XEasyLine(const std::string& key, const std::string& value) {
  std::string line = key;
  // Pads or cuts the key to 32 characters, so the value starts in the same column on each line.
  line.resize(32, ' ');
  return line + value;
}

std::string XEasyParameters(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// ---- Mac sidecars.

std::string ResourceFork(const std::vector<ResourceEntry>& resources) {
  std::string data, names;
  // Types in order of first appearance, each with its references.
  std::vector<std::string> types;
  for (const ResourceEntry& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  HeaderBytes refs(0, false);
  std::vector<size_t> dataAt;
  for (const ResourceEntry& r : resources) {
    // Noted before the length is written, because a reference points at the 4-byte length in front
    // of the data.
    dataAt.push_back(data.size());
    PutBytes(data, r.data.size(), 4, false);
    data += r.data;
  }
  HeaderBytes typeList(2, false);
  // Counts in the map are stored less one, so an empty list gives 0xFFFF.
  typeList.put(0, (types.size() - 1) & 0xFFFF, 2);
  const size_t refsStart = 2 + 8 * types.size();
  std::string referenceBytes;
  for (const std::string& t : types) {
    // Offsets run from the start of the type list. A reference takes 12 bytes, so with two types
    // and one resource in the first, the lists start at 18 and 30.
    size_t count = 0, first = refsStart + referenceBytes.size();
    for (size_t i = 0; i < resources.size(); ++i) {
      const ResourceEntry& r = resources[i];
      if (r.type != t) continue;
      ++count;
      PutBytes(referenceBytes, static_cast<uint16_t>(r.id), 2, false);
      if (r.name.empty()) {
        // 0xFFFF marks a resource without a name; otherwise the offset of its length byte in the
        // name list stands here.
        PutBytes(referenceBytes, 0xFFFF, 2, false);
      } else {
        PutBytes(referenceBytes, names.size(), 2, false);
        names += static_cast<char>(r.name.size());
        names += r.name;
      }
      PutBytes(referenceBytes, 0, 1, false);
      PutBytes(referenceBytes, dataAt[i], 3, false);
      PutBytes(referenceBytes, 0, 4, false);
    }
    typeList.text(typeList.b.size(), t.substr(0, 4));
    typeList.put(typeList.b.size(), count - 1, 2);
    typeList.put(typeList.b.size(), first, 2);
  }
  std::string map(28, '\0');
  const std::string list = typeList.b + referenceBytes;
  HeaderBytes m(28, false);
  m.put(24, 28, 2);
  m.put(26, 28 + list.size(), 2);
  map = m.b + list + names;
  HeaderBytes fork(256, false);
  fork.put(0, 256, 4);
  fork.put(4, 256 + data.size(), 4);
  fork.put(8, data.size(), 4);
  fork.put(12, map.size(), 4);
  return fork.b + data + map;
}

std::string AppleDouble(const std::string& finderType, const std::string& fork) {
  const int entries = (finderType.empty() ? 0 : 1) + (fork.empty() ? 0 : 1);
  HeaderBytes h(26, false);
  h.put(0, 0x00051607, 4);
  h.put(4, 0x00020000, 4);
  h.put(24, static_cast<uint32_t>(entries), 2);
  // The body starts behind all 12-byte descriptors, and its position must be known before they are
  // written. With both entries it is 50, and the fork follows the 32 bytes of Finder information
  // at 82.
  size_t at = 26 + 12 * static_cast<size_t>(entries);
  std::string body;
  if (!finderType.empty()) {
    h.put(h.b.size(), 9, 4);
    h.put(h.b.size(), at + body.size(), 4);
    h.put(h.b.size(), 32, 4);
    std::string info = finderType.substr(0, 4) + "Orle";
    info.resize(32, '\0');
    body += info;
  }
  if (!fork.empty()) {
    h.put(h.b.size(), 2, 4);
    h.put(h.b.size(), at + body.size(), 4);
    h.put(h.b.size(), fork.size(), 4);
    body += fork;
  }
  return h.b + body;
}

// ---- Orle-MR.

OrleSet Orle1D() {
  OrleSet s;
  s.dims[2] = {256, 1024, 2000, -400, 400, 0, 0};
  s.tIndex = 0;
  return s;
}

std::string WriteOrle(const std::string& path, const OrleSet& s) {
  HeaderBytes h(512, false);
  h.put(0, static_cast<uint32_t>(s.magic), 4);
  int64_t values = s.realOnly ? 1 : 2;
  for (int i = 0; i < 3; ++i) {
    const OrleDimension& d = s.dims[i];
    const size_t at = 32 + 24 * static_cast<size_t>(i);
    h.put(at, static_cast<uint32_t>(d.points), 4);
    h.put(at + 4, static_cast<uint32_t>(d.processed), 4);
    h.f32(at + 8, d.width);
    h.f32(at + 12, d.lowest);
    h.f32(at + 16, d.carrier);
    h.put(at + 20, d.quadrature, 2);
    h.put(at + 22, d.mode, 2);
    // An unused dimension with 0 points counts as one, so it does not wipe out the product.
    values *= std::max(d.points, 1);
  }
  h.put(128, s.magnitude, 2);
  h.put(130, s.realOnly, 2);
  h.put(133, s.tIndex, 1);
  h.put(139, s.baseline, 1);
  for (int k = 0; k < 6; ++k) h.f32(140 + 4 * static_cast<size_t>(k), s.coefficients[k]);
  h.f32(508, s.timeShift);
  for (int64_t k = 0; k < values; ++k) h.f32(h.b.size(), static_cast<float>(k));
  // Negative O and L stand for the true sizes of the data and of the integrals, 8 bytes each;
  // other values go in unchanged, even if they contradict the file. Both are known after the
  // points are appended, so they are written into the header late.
  const int32_t O = s.O >= 0 ? s.O : static_cast<int32_t>(h.b.size() - 512);
  const int32_t L = s.L >= 0 ? s.L : static_cast<int32_t>(8 * s.integrals.size());
  h.put(4, static_cast<uint32_t>(O), 4);
  h.put(8, static_cast<uint32_t>(L), 4);
  // Pads up to the stated offset so that the integrals begin at 512 + O. From 1 MiB on the file is
  // left short, which keeps a huge offset from producing a huge file.
  if (O < (1 << 20)) h.b.resize(std::max<size_t>(h.b.size(), 512 + static_cast<size_t>(O)), '\0');
  for (auto [a, b] : s.integrals) {
    h.put(h.b.size(), 0, 2);
    h.put(h.b.size(), a, 2);
    h.put(h.b.size(), 0, 2);
    h.put(h.b.size(), b, 2);
  }
  WriteTestFile(path, h.b);
  return path;
}

// The fixed 24 bytes come after the content, so their offsets count from the end of the text.
// Bytes not set here stay 0.
std::string OrleComment(const std::string& content, int16_t fontSizeLess3, float x, float y, const int16_t box[4]) {
  HeaderBytes t(24, false);
  t.put(4, static_cast<uint16_t>(fontSizeLess3), 2);
  t.f32(8, x);
  t.f32(12, y);
  for (int i = 0; i < 4; ++i) t.put(16 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(box[i]), 2);
  return content + t.b;
}

std::string OrleArrowContent(double x, double y) {
  HeaderBytes c(16, false);
  c.f64(0, x);
  c.f64(8, y);
  return c.b;
}

std::string OrlePhase(float zero, float first) {
  HeaderBytes p(8, false);
  p.f32(0, zero);
  p.f32(4, first);
  return p.b;
}
