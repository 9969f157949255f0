// The Aspect importer: a 768-byte header of 24-bit words and six-byte reals, then rows of
// 24-bit integer samples, in either byte order (byte 0 is 0xF5 in little-endian files).
#include "import/aspect.h"

#include <cmath>
#include <new>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

float AspectFloat(const uint8_t* p, bool little) {
  uint8_t b[6] = {p[0], p[1], p[2], p[3], p[4], p[5]};
  if (little) {
    std::swap(b[0], b[2]);
    std::swap(b[3], b[5]);
  }
  int e = b[3] * 8 + (b[4] >> 5);
  if (e >= 1024) e -= 2048;
  double m = b[0] * 0x1p-7 + b[1] * 0x1p-15 + b[2] * 0x1p-23 + (b[4] & 0x1F) * 0x1p-28 + b[5] * 0x1p-36;
  if (m > 1) m -= 2;
  return static_cast<float>(std::ldexp(m, e));
}

namespace {

constexpr uint32_t kHeaderBytes = 768;
constexpr size_t kFieldBytes = 512;

std::unique_ptr<FID> Import(const std::string& file) {
  std::string bytes;
  const std::optional<uint64_t> size = FileSize(file);
  if (!size || !ReadFileBytes(file, 0, kFieldBytes, bytes)) return nullptr;
  const bool little = static_cast<uint8_t>(bytes[0]) == 0xF5;
  const ByteFields h(std::move(bytes), little);
  auto real = [&](size_t at) { return AspectFloat(reinterpret_cast<const uint8_t*>(h.bytes().data()) + at, little); };
  auto word24 = [&](size_t at) { return static_cast<uint32_t>(h.bits(at, 3)); };

  // Values per row, and whole rows after the header; a file without one row holds no spectrum.
  const uint32_t c = word24(129);
  if (c == 0 || *size < kHeaderBytes) return nullptr;
  const uint64_t rows = ((*size - kHeaderBytes) / 3) / c;
  const float carrier = real(231);
  if (rows == 0 || c / 2 < 2 || rows > INT32_MAX || !(carrier != 0)) return nullptr;
  const float range = real(159) / carrier;
  const float start = real(471) / carrier;
  if (!std::isfinite(range) || !std::isfinite(start) || !std::isfinite(carrier)) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kInt24;
  fid->header = kHeaderBytes;
  fid->flags = kFIDHasTitle | kFIDOldExtrasWaiting | kFIDLooseNativeFile | (little ? kFIDLittleEndian : 0u);
  // 1. The title: printable 7-bit characters.
  std::string title = h.text(48, 64);
  for (char& ch : title) ch = static_cast<char>(ch & 0x7F);
  fid->extra = std::move(title);
  // 4. The temperature.
  fid->details = std::make_unique<AcquisitionDetails>();
  fid->details->temperature = static_cast<float>(word24(255));
  // 5. The acquisition code.
  const int code = h.u16(166) != 0 ? 1 : (little || h.u16(238) != 0) ? 2 : 0;
  auto axis = [&](NMRFrame& f, int32_t pts) {
    f.pts = pts;
    f.MHz = carrier;
    f.range = range;
    f.start = start;
  };
  if (rows == 1) {
    // 6. One row: a 1D FID.
    axis(fid->frame[1], static_cast<int32_t>(c / 2));
    fid->FTpref[1] = static_cast<int8_t>(code);
    fid->tIndex = 1;
  } else {
    // 7. Rows of a 2D FID.
    axis(fid->frame[1], static_cast<int32_t>(rows));
    axis(fid->frame[2], static_cast<int32_t>(c / 2));
    fid->FTpref[1] = 1;
    fid->FTpref[2] = static_cast<int8_t>(code);
    fid->tIndex = 2;
  }
  return fid;
}

}  // namespace

std::unique_ptr<FID> AspectFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
