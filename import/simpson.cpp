// The SIMPSON importer: a simulation's text output, "SIMP" then "NP=", "SW=", "TYPE=" (and for
// 2D "NI=", "SW1=") lines, then "DATA" and one real and one imaginary value per line. The files
// carry no spectrometer frequency: the preferred carrier is used.
#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "core/preferences.h"
#include "import/ascii.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"

namespace {

constexpr size_t kHeaderBytes = 256;
constexpr uint64_t kShortestLine = 4;  // bytes of a pair line ("0 0" and its line end)

std::unique_ptr<FID> Import(const std::string& file) {
  auto size = FileSize(file);
  if (!size) return nullptr;
  std::string bytes;
  if (!ReadFileBytes(file, 0, static_cast<size_t>(std::min<uint64_t>(*size, kHeaderBytes)), bytes)) return nullptr;
  const std::string_view text(bytes.data(), std::min(bytes.find('\0'), bytes.size()));

  // 1. The points follow the line "DATA".
  size_t data = text.find("DATA");
  if (data == std::string_view::npos) return nullptr;
  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 261;
  fid->numberType = kASCIIText;
  fid->header = static_cast<uint32_t>(data + 5);
  fid->blockHeader = kASCIIPairsByLine;
  fid->FTpref[1] = fid->FTpref[2] = 1;

  // 2. Every carrier is the preferred one.
  const float carrier = global ? global->carrierFrequency : 0;
  if (!(carrier > 0) || !std::isfinite(carrier)) return nullptr;
  fid->frame[1].MHz = carrier;

  // 3. A 2D: "NI=" rows of the width "SW1=".
  int direct = 1;
  size_t after = 0;
  if (auto ni = IntegerAfterKey(text, "NI=", 0, &after)) {
    auto sw1 = RealAfterKey(text, "SW1=", after);
    if (!sw1 || *ni < 1 || *ni > INT32_MAX) return nullptr;
    fid->frame[1].pts = static_cast<int32_t>(*ni);
    fid->frame[1].range = static_cast<float>(*sw1 / carrier);
    fid->frame[1].start = -fid->frame[1].range / 2;
    direct = 2;
    fid->frame[2].MHz = carrier;
  }

  // 4. The direct dimension, its carrier in the middle of the width.
  auto np = IntegerAfterKey(text, "NP=", 0, &after);
  if (!np || *np < 1 || *np > INT32_MAX) return nullptr;
  auto sw = RealAfterKey(text, "SW=", after);
  if (!sw) return nullptr;
  NMRFrame& frame = fid->frame[direct];
  frame.pts = static_cast<int32_t>(*np);
  frame.range = static_cast<float>(*sw / carrier);
  frame.start = -frame.range / 2;
  if (!std::isfinite(frame.range)) return nullptr;

  // 5. "F" (FID) is time-domain data; a spectrum is listed from its lowest frequency up.
  auto type = KeyEnd(text, "TYPE=");
  if (!type) return nullptr;
  if (*type < text.size() && text[*type] == 'F') fid->tIndex = static_cast<int8_t>(direct);
  else fid->blockHeader = kASCIIPairsAscending;

  // The file must be long enough to hold one line per point.
  uint64_t pairs = static_cast<uint64_t>(fid->frame[direct].pts) * static_cast<uint64_t>(std::max(fid->frame[1].pts, 1));
  if (direct == 1) pairs = static_cast<uint64_t>(frame.pts);
  if (fid->header > *size || pairs > (*size - fid->header) / kShortestLine) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> SimpsonFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
