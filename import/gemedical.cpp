// The GE medical spectroscopy importer: an 876-byte header whose bytes-per-value word tells the
// byte order, and the points as the last bytes of the file.
#include <cmath>
#include <new>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

namespace {

constexpr size_t kHeaderBytes = 876;

// Frame f as an index axis of n rows.
void IndexAxis(NMRFrame& f, int32_t n) {
  f.pts = n;
  f.range = f.MHz = static_cast<float>(n);
  f.start = -static_cast<float>(n);
  f.atom = f.lower = '.';
}

std::unique_ptr<FID> Import(const std::string& file) {
  std::string bytes;
  const std::optional<uint64_t> size = FileSize(file);
  if (!size || !ReadFileBytes(file, 0, kHeaderBytes, bytes)) return nullptr;
  ByteFields h(std::move(bytes), true);
  const bool big = h.u16(82) > 8;
  h.setLittle(!big);
  const uint32_t f = h.u16(74), points = h.u16(80), bytesPerValue = h.u16(82);
  const int x = h.s16(372);
  const uint32_t s1 = h.u16(374), s2 = h.u16(376);
  const double MHz = h.s32(424) * 1e-7;
  const double range = h.f32(368) / MHz;
  if (!(MHz > 0) || !std::isfinite(range) || points == 0) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 142;
  fid->numberType = bytesPerValue == 2 ? kInt16 : kInt32;
  if (!big) fid->flags |= kFIDLittleEndian;
  // 1. Dimensions.
  const int d = x + 1 <= 1 && f > 2 ? 2 : std::clamp(x + 1, 1, 3);
  // 2. The acquired dimension.
  fid->tIndex = static_cast<int8_t>(d);
  fid->FTpref[d] = 32;
  NMRFrame& acquired = fid->frame[d];
  acquired.MHz = static_cast<float>(MHz);
  acquired.range = static_cast<float>(range);
  acquired.pts = static_cast<int32_t>(points);
  acquired.start = -acquired.range / 2;
  // 3.-4. The other dimensions are rows of an index.
  if (d > 1) {
    if (x == 0) {
      IndexAxis(fid->frame[d - 1], static_cast<int32_t>(f - 2));
    } else if (d == 3) {
      IndexAxis(fid->frame[1], static_cast<int32_t>(s2));
      IndexAxis(fid->frame[2], static_cast<int32_t>(s1));
    } else {
      IndexAxis(fid->frame[1], static_cast<int32_t>(s2 * s1));
    }
  }
  // 5. The points end the file: a file smaller than its data is not this format.
  uint64_t dataSize = 2ull * bytesPerValue * points;
  for (int i = 1; i < d; ++i) dataSize *= static_cast<uint64_t>(std::max(fid->frame[i].pts, 0));
  if (d == 1 && f != 0) dataSize *= f;
  if (dataSize > *size || dataSize == 0) return nullptr;
  if (*size - dataSize > UINT32_MAX) return nullptr;
  fid->header = static_cast<uint32_t>(*size - dataSize);
  return fid;
}

}  // namespace

std::unique_ptr<FID> GEmedicalFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
