// The Spinsight importer: a folder with the points "data", the processing parameters "proc"
// ("datatype=") and the acquisition parameters "acq" (channel, carrier, width, points); real
// and imaginary values are stored in separate halves.
#include <cmath>
#include <new>
#include <string_view>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"
#include "platform/atomicfile.h"

namespace {

constexpr uint64_t kLargestParameters = uint64_t(4) << 20;  // bytes
constexpr int32_t kMostPoints = INT32_MAX / 8;
constexpr int32_t kMostSeriesRows = 63;  // a second dimension this short is a series of rows

std::optional<std::string> Text(const std::string& path) {
  std::string text;
  if (!IsFile(path) || !ReadWholeFile(path, text, kLargestParameters)) return std::nullopt;
  return text;
}

std::unique_ptr<FID> Import(const std::string& path) {
  // 1. The points.
  auto fid = std::make_unique<FID>();
  fid->file = WithLastComponent(path, "data");
  if (!IsFile(fid->file)) return nullptr;
  fid->version = 141;

  // 2. The sample format: 32-bit integers (0) or floats (1).
  auto proc = Text(WithLastComponent(path, "proc"));
  if (!proc) return nullptr;
  auto type = IntegerAfterKey(*proc, "datatype=");
  if (!type || (*type != 0 && *type != 1)) return nullptr;
  fid->numberType = static_cast<uint8_t>(2 * *type);

  // 3. The observed channel's carrier, the width (kHz) and the points.
  auto acq = Text(WithLastComponent(path, "acq"));
  if (!acq) return nullptr;
  auto channel = KeyEnd(*acq, "ch1=");
  if (!channel || *channel >= acq->size()) return nullptr;
  const std::string carrierKey = std::string("sf") + (*acq)[*channel] + "=";
  auto carrier = RealAfterKey(*acq, carrierKey);
  auto sw = RealAfterKey(*acq, "sw=");
  auto al = IntegerAfterKey(*acq, "al=");
  if (!carrier || !sw || !al || !(*carrier > 0) || *al < 2 || *al > kMostPoints) return nullptr;
  auto al2 = IntegerAfterKey(*acq, "al2=");

  // 4. The direct frame, its carrier in the middle.
  NMRFrame direct;
  direct.range = static_cast<float>(*sw * 1000 / *carrier);
  direct.start = -direct.range / 2;
  direct.MHz = static_cast<float>(*carrier);
  direct.pts = static_cast<int32_t>(*al);
  if (!std::isfinite(direct.range) || !std::isfinite(direct.MHz)) return nullptr;

  // 5. A second dimension: a frequency axis like the direct one, or a short series of rows.
  if (!al2 || *al2 <= 1) {
    fid->frame[1] = direct;
    fid->tIndex = 1;
  } else {
    if (*al2 > kMostPoints) return nullptr;
    fid->frame[2] = direct;
    fid->tIndex = 2;
    fid->frame[1] = direct;
    fid->frame[1].pts = static_cast<int32_t>(*al2);
    if (*al2 <= kMostSeriesRows) {
      fid->frame[1].range = static_cast<float>(*al2);
      fid->frame[1].start = -static_cast<float>(*al2);
      fid->frame[1].atom = '.';
    }
  }

  // 6. Real and imaginary halves.
  fid->flags = kFIDInterleaved;
  fid->FTpref[fid->tIndex] = 1;
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> SpinSightFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
