// The MacNMR importer: a 2048-byte big-endian header (title at 1024), complex 32-bit floats, and
// a trailer after the points that tells the transform size and the frequency offset.
#include <cmath>
#include <new>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

namespace {

constexpr uint32_t kHeaderBytes = 2048;
constexpr size_t kFieldBytes = 178;  // through the half width at 170

// A decimal number at the start of a text, as "%d" reads it (sign and digits).
int LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000; ++i) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

std::unique_ptr<FID> Import(const std::string& file) {
  const std::optional<uint64_t> size = FileSize(file);
  std::string bytes;
  if (!size || !ReadFileBytes(file, 0, kFieldBytes, bytes)) return nullptr;
  const ByteFields h(std::move(bytes), false);
  // 1. The version word.
  const uint16_t version = h.u16(6);
  if (version < 9001 || version > 9712) return nullptr;
  const uint16_t L = h.u16(4);
  // 2. Points, nucleus, carrier and width.
  const int32_t n = h.s32(50);
  const double carrier = h.f64(162), w = 2 * h.f64(170);
  if (n < 2 || !(carrier > 0) || !std::isfinite(carrier) || !std::isfinite(w)) return nullptr;
  // 3. The trailer after the points.
  std::string trailer;
  if (!ReadFileBytes(file, 8 * uint64_t(n) + 2478, 16, trailer)) return nullptr;
  const ByteFields t(std::move(trailer), false);
  // Stored sizes beyond the file are garbage: the transform size never exceeds the file's points.
  const int64_t m = std::min<int64_t>(t.s32(0), static_cast<int64_t>(*size));
  const double o = t.f64(8);
  if (!std::isfinite(o)) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->header = kHeaderBytes;
  fid->FTpref[1] = 1;
  fid->tIndex = 1;
  NMRFrame& f = fid->frame[1];
  f.pts = n;
  f.MHz = static_cast<float>(carrier);
  f.atom = h.u8(58);
  const uint8_t second = h.u8(59);
  if (second > '9') {
    f.lower = second;
    f.mass = static_cast<uint8_t>(std::clamp(LeadingInteger(h.text(60, 8)), 0, 255));
  } else {
    f.mass = static_cast<uint8_t>(std::clamp(LeadingInteger(h.text(59, 8)), 0, 255));
  }
  // 4. The title.
  if (L != 0) {
    std::string title;
    if (!ReadFileBytes(file, 1024, L, title)) return nullptr;
    fid->extra = title.substr(0, title.find('\0'));
    fid->flags |= kFIDHasTitle | kFIDOldExtrasWaiting | kFIDLooseNativeFile;
  }
  // 5. The transform size g: a power of two holding the points and the stored size, doubled
  // again when the offset lies beyond half the width.
  int64_t g = 1;
  while (g < n) g *= 2;
  while (g < m) g *= 2;
  if (o > w / 2) g *= 2;
  f.range = static_cast<float>(w / carrier);
  f.start = static_cast<float>((o - w * double(g - m) / double(g)) / carrier);
  if (!std::isfinite(f.range) || !std::isfinite(f.start)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> MacNMRFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
