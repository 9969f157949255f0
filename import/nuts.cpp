// The Nuts importer: a 4096-byte little-endian header, then complex 32-bit float points.
#include <cmath>
#include <new>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"

namespace {

constexpr size_t kHeaderBytes = 1536;  // read
// The points begin here although only the first 1536 bytes are read, since the last field used
// ends at byte 460.
constexpr uint32_t kDataStart = 4096;
constexpr size_t kPoints = 384, kDomain = 392, kWidth = 448, kCarrier = 452, kOffset = 456;
// A complex point takes 8 bytes, so a count up to this limit keeps the byte size within an
// int32_t.
constexpr int32_t kMostPoints = INT32_MAX / 8;

std::unique_ptr<FID> Import(const std::string& file) {
  std::string h;
  if (!ReadFileBytes(file, 0, kHeaderBytes, h)) return nullptr;
  const auto points = static_cast<int32_t>(*HeaderU32(h, kPoints, true));
  const float width = *HeaderF32(h, kWidth, true), carrier = *HeaderF32(h, kCarrier, true);
  const float offset = *HeaderF32(h, kOffset, true);
  // The carrier is a divisor below. Writing the test as !(carrier > 0) also turns away NaN, which
  // carrier <= 0 would let through.
  if (points < 2 || points > kMostPoints || !(carrier > 0) || !std::isfinite(carrier) || !std::isfinite(width) ||
      !std::isfinite(offset))
    return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 344;
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian;
  fid->header = kDataStart;
  fid->tIndex = *HeaderU32(h, kDomain, true) == 0 ? 1 : 0;
  fid->FTpref[1] = 1;
  NMRFrame& frame = fid->frame[1];
  frame.pts = points;
  frame.MHz = carrier;
  frame.range = width / carrier;
  // The offset marks the middle of the axis, so half the range is taken off. With width 5000,
  // carrier 500 and offset 1000, the range is 10 ppm and the start is 2 - 5 = -3 ppm.
  frame.start = offset / carrier - frame.range / 2;
  // Finite fields can still overflow when divided by a very small carrier.
  if (!std::isfinite(frame.range) || !std::isfinite(frame.start)) return nullptr;
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> NutsFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
