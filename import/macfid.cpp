// The MacFID importer: a 3072-byte big-endian header and one block of complex 32-bit floats, the
// block being the largest power of two the file holds. Found by its Finder type "MDAT".
#include <cmath>
#include <new>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

namespace {

constexpr uint64_t kSmallest = 4796;            // bytes: header, trailer and 1024 bytes of points
constexpr uint64_t kLargest = 4796 + 523264;
constexpr uint64_t kOutsideBlock = 3772;        // bytes of the file that are not points
constexpr size_t kFieldBytes = 1202;            // through the half width at 1194

// "H1", "C13", "Si29": the element, its lower-case letter when there is one, then the mass.
void MacFIDNucleus(const std::string& text, NMRFrame& frame) {
  if (text.empty()) return;
  frame.atom = static_cast<uint8_t>(text[0]);
  size_t from = 1;
  if (text.size() > 1 && text[1] > '9') {
    frame.lower = static_cast<uint8_t>(text[1]);
    from = 2;
  }
  int mass = 0;
  for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9' && mass < 1000; ++i)
    mass = mass * 10 + (text[i] - '0');
  frame.mass = static_cast<uint8_t>(std::min(mass, 255));
}

std::unique_ptr<FID> Import(const std::string& file) {
  const std::optional<uint64_t> size = FileSize(file);
  if (!size || *size < kSmallest || *size > kLargest) return nullptr;
  std::string bytes;
  if (!ReadFileBytes(file, 0, kFieldBytes, bytes)) return nullptr;
  const ByteFields h(std::move(bytes), false);
  const double carrier = h.f64(1186);
  const double range = 2 * h.f64(1194) / carrier;
  if (!(carrier > 0) || !std::isfinite(carrier) || !std::isfinite(range)) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->header = 3072;
  fid->FTpref[1] = 32;
  uint32_t block = 524288;
  while (block > *size - kOutsideBlock) block /= 2;
  fid->blockSize = block;
  NMRFrame& f = fid->frame[1];
  f.pts = static_cast<int32_t>(block / 8);
  fid->tIndex = h.u32(1032) == 0 ? 1 : 0;
  f.MHz = static_cast<float>(carrier);
  f.range = static_cast<float>(range);
  MacFIDNucleus(h.text(1082, 8), f);
  f.start = f.atom == 'H' ? -5.0f : -34.1f;
  return fid;
}

}  // namespace

std::unique_ptr<FID> MacFIDFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
