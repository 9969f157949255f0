// The Alice importer: one little-endian file, the parameters at fixed offsets before the points.
#include <cmath>
#include <new>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

namespace {

constexpr size_t kHeaderBytes = 1476;  // through the time-domain word at 1474

// "13C", "1H": the digits before the element letter are the mass; the letter after the first one
// above "@" is the lower-case second letter of the symbol.
void AliceNucleus(const std::string& text, NMRFrame& frame) {
  int mass = 0;
  size_t i = 0;
  for (; i < text.size() && static_cast<unsigned char>(text[i]) <= 0x40; ++i)
    if (text[i] >= '0' && text[i] <= '9' && mass < 1000) mass = mass * 10 + (text[i] - '0');
  frame.mass = static_cast<uint8_t>(std::min(mass, 255));
  if (i >= text.size()) return;
  frame.atom = static_cast<uint8_t>(text[i]);
  if (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z') frame.lower = static_cast<uint8_t>(text[i + 1]);
}

std::unique_ptr<FID> Import(const std::string& file) {
  std::string bytes;
  const std::optional<uint64_t> size = FileSize(file);
  if (!size || !ReadFileBytes(file, 0, kHeaderBytes, bytes)) return nullptr;
  const ByteFields h(std::move(bytes), true);
  if (h.u8(0) != 0) return nullptr;
  const int32_t points = h.s32(1386);
  const double MHz = double(h.f32(1034)) + h.f32(1038) * 0.001 + h.f32(1042) * 1e-6;
  const double dwell = h.f32(1260);  // microseconds
  // No frequency or no dwell time gives no axis.
  if (points < 2 || !(MHz > 0) || !(dwell > 0) || h.s32(338) < 0) return nullptr;
  // The file holds the two halves of the points.
  if (uint64_t(h.s32(338)) + 8 * uint64_t(points) > *size) return nullptr;
  const double range = 1e6 / (MHz * dwell);
  const double start = h.f32(1414) - range * (points - 0.5 - h.s32(1410)) / points;
  if (!std::isfinite(range) || !std::isfinite(start) || !std::isfinite(MHz)) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian | kFIDLooseNativeFile | kFIDOldExtrasWaiting | kFIDInterleaved | kFIDHasTitle;
  fid->header = static_cast<uint32_t>(h.s32(338));
  fid->FTpref[1] = 32;
  NMRFrame& f = fid->frame[1];
  f.pts = points;
  fid->blockSize = static_cast<uint32_t>(std::min<int64_t>(int64_t(points) * 4, UINT32_MAX));
  f.MHz = static_cast<float>(MHz);
  f.range = static_cast<float>(range);
  f.start = static_cast<float>(start);
  AliceNucleus(h.text(1024, 10), f);
  fid->tIndex = h.s16(1474) == 0 ? 1 : 0;
  fid->details = std::make_unique<AcquisitionDetails>();
  CopyField(fid->details->solvent, h.text(1014, 10));
  CopyField(fid->details->pulseProgram, h.text(1304, 15));
  const float celsius = h.f32(524);
  fid->details->temperature = std::isfinite(celsius) ? celsius + 273.15f : 0;
  return fid;
}

}  // namespace

std::unique_ptr<FID> AliceFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
