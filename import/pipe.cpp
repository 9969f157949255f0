// The NMRPipe importer: one file with a header of 512 32-bit floats (2048 bytes) followed by the
// 32-bit float points; a complex row is stored as its real vector then its imaginary vector.
#include <cmath>
#include <new>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"

namespace {

constexpr uint32_t kHeaderBytes = 2048;
constexpr uint32_t kOrderMarkSwapped = 0x7B141640;  // the float 2.345 of word 2, other byte order
constexpr uint32_t kOrderMarkNative = 0x4016147B;
constexpr int32_t kMostPoints = INT32_MAX / 2;

// Header words (FDFLTORDER is word 2).
enum Word {
  kDimCount = 9,
  kF3Carrier = 10, kF3Width = 11, kF3Origin = 12, kF3Transformed = 13,
  kF3TimeSize = 50, kF3RealOnly = 51,
  kF2Size = 99, kF2Width = 100, kF2Origin = 101,
  kRealOnly = 106, kF2Carrier = 119, kMagnitude = 135, kTemperature = 157,
  kF3FrequencySize = 200, kF1Carrier = 218, kRows = 219,
  kF2Transformed = 220, kTransposed = 221, kF1Transformed = 222,
  kF1Width = 229, kF1Origin = 249, kSeriesFiles = 442,
};

struct Axis {
  float MHz, width, origin;  // MHz, Hz, Hz
};

// A frequency frame from its carrier, width and origin; false when the carrier is no divisor.
bool SetAxis(NMRFrame& frame, const Axis& a) {
  if (!(a.MHz > 0) || !std::isfinite(a.MHz) || !std::isfinite(a.width) || !std::isfinite(a.origin)) return false;
  frame.MHz = a.MHz;
  frame.range = a.width / a.MHz;
  frame.start = a.origin / a.MHz;
  return std::isfinite(frame.range) && std::isfinite(frame.start);
}

std::unique_ptr<FID> Import(const std::string& file) {
  std::string header;
  if (!ReadFileBytes(file, 0, kHeaderBytes, header)) return nullptr;
  // The byte order: word 2 holds 2.345 in the order of the machine that wrote the file.
  const uint32_t mark = *HeaderU32(header, 8, true);
  if (mark != kOrderMarkSwapped && mark != kOrderMarkNative) return nullptr;
  const bool little = mark == kOrderMarkNative;
  auto word = [&](int k) { return *HeaderF32(header, 4 * static_cast<size_t>(k), little); };

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->header = kHeaderBytes;
  if (little) fid->flags |= kFIDLittleEndian;

  // 1. Dimensions: a plane of a series is 2D, a single row 1D, and at most three are read.
  auto dims = WholeCount(word(kDimCount), 1, 4);
  auto points = WholeCount(word(kF2Size), 1, kMostPoints);
  if (!dims || !points) return nullptr;
  int c = *dims;
  if (word(kSeriesFiles) > 1 && c >= 3) c = 2;
  if (word(kRows) == 1) c = 1;
  c = std::min(c, 3);

  // 2. The two leading dimensions, exchanged in transposed data.
  Axis direct{word(kF2Carrier), word(kF2Width), word(kF2Origin)};
  Axis indirect{word(kF1Carrier), word(kF1Width), word(kF1Origin)};
  if (word(kTransposed) != 0) std::swap(direct, indirect);

  // 3. Real-only, complex (rows of real then imaginary vectors) and magnitude data.
  fid->flags |= word(kRealOnly) == 0 ? kFIDPipeComplex | kFIDInterleaved : kFIDRealOnly;
  if (word(kMagnitude) != 0) fid->flags |= kFIDMagnitude;
  fid->blockSize = 4u * static_cast<uint32_t>(*points);

  // 4. The temperature.
  fid->details = std::make_unique<AcquisitionDetails>();
  const float kelvin = word(kTemperature) + 273.15f;
  fid->details->temperature = std::isfinite(kelvin) ? kelvin : 0;

  // 5. The direct dimension.
  fid->frame[c].pts = *points;
  if (!SetAxis(fid->frame[c], direct)) return nullptr;
  int tIndex = c - (word(kF2Transformed) != 0 ? 1 : 0);

  // 6. The indirect dimension.
  if (c > 1) {
    auto rows = WholeCount(word(kRows), 1, kMostPoints);
    if (!rows || !SetAxis(fid->frame[c - 1], indirect)) return nullptr;
    fid->frame[c - 1].pts = *rows;
    if (word(kF1Transformed) != 0) --tIndex;
  }

  // 7. The third dimension.
  if (c == 3) {
    std::optional<int32_t> planes;
    if (word(kF3Transformed) != 0) {
      planes = WholeCount(word(kF3FrequencySize), 1, kMostPoints);
      --tIndex;
    } else if (auto size = WholeCount(word(kF3TimeSize), 1, kMostPoints / 2)) {
      planes = word(kF3RealOnly) != 0 ? *size : 2 * *size;
    }
    if (!planes || !SetAxis(fid->frame[1], Axis{word(kF3Carrier), word(kF3Width), word(kF3Origin)})) return nullptr;
    fid->frame[1].pts = *planes;
  }
  fid->tIndex = static_cast<int8_t>(std::max(tIndex, 0));
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> PipeFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
