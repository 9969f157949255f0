// The Tecmag NT-NMR importer (".tnt"): a little-endian header with up to three dimensions, the
// frequencies of four channels and a nucleus name per dimension, then complex 32-bit float
// points from byte 1056.
#include <cmath>
#include <new>
#include <string_view>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"

namespace {

constexpr uint32_t kDataStart = 1056;
constexpr size_t kHeaderBytes = 1056;
constexpr size_t kPoints = 36, kChannels = 104, kReference = 200, kWidths = 260, kNames = 916, kDataLength = 1052;
constexpr size_t kNameBytes = 16;
constexpr uint64_t kMarkerAfterData = 1896;  // processed-data marker: this far beyond the data length

// The frequencies of the four channels, summed up for the carrier rules.
struct Channels {
  double hi = 0;       // highest frequency (at least 0)
  double lo = 1000;    // lowest above 10 MHz
  double carbon = 0;   // the highest below 0.26 x hi: where a 13C channel would be
};

Channels Statistics(const double (&f)[4]) {
  Channels c;
  for (double v : f) c.hi = std::max(c.hi, v);
  bool anyLow = false;
  for (double v : f)
    if (v > 10 && (!anyLow || v < c.lo)) {
      c.lo = v;
      anyLow = true;
    }
  c.carbon = f[0];
  double best = INFINITY;
  for (double v : f) {
    double d = 0.26 * c.hi - v;
    if (d > 0 && d < best) {
      best = d;
      c.carbon = v;
    }
  }
  return c;
}

// The nucleus of a 16-byte name ("H1", "13C", "C13"): its letters and mass; false when the name
// holds no letter within its first 15 characters.
bool ReadName(std::string_view name, NMRFrame& frame) {
  size_t letter = 0;
  while (letter < kNameBytes && static_cast<uint8_t>(name[letter]) <= '@') ++letter;
  if (letter >= kNameBytes - 1) return false;
  frame.atom = static_cast<uint8_t>(name[letter]);
  frame.lower = static_cast<uint8_t>(name[letter + 1]) > 0x60 ? static_cast<uint8_t>(name[letter + 1]) : 0;
  size_t digit = 0;
  while (digit < kNameBytes && static_cast<uint8_t>(name[digit]) > '@') ++digit;
  int mass = 0;
  for (size_t i = digit; i < kNameBytes - 1 && name[i] >= '0' && name[i] <= '9'; ++i) mass = std::min(mass * 10 + (name[i] - '0'), 255);
  frame.mass = static_cast<uint8_t>(mass);
  return true;
}

std::unique_ptr<FID> Import(const std::string& file) {
  std::string h;
  auto size = FileSize(file);
  if (!size || !ReadFileBytes(file, 0, kHeaderBytes, h)) return nullptr;
  double freq[4];
  for (int k = 0; k < 4; ++k) freq[k] = *HeaderF64(h, kChannels + 8 * static_cast<size_t>(k), true);
  const double reference = *HeaderF64(h, kReference, true);
  const uint32_t dataLength = *HeaderU32(h, kDataLength, true);
  std::string marker;
  if (!ReadFileBytes(file, kMarkerAfterData + dataLength, 4, marker)) return nullptr;
  const Channels channels = Statistics(freq);

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian;
  fid->header = kDataStart;

  // The dimensions with more than one point, the acquisition dimension (0) in the highest frame.
  int used[3], count = 0;
  for (int k = 0; k < 3; ++k) {
    auto n = static_cast<int32_t>(*HeaderU32(h, kPoints + 4 * static_cast<size_t>(k), true));
    if (n > 1) used[count++] = k;
  }
  if (count == 0 || used[0] != 0) return nullptr;
  for (int i = 0; i < count; ++i) {
    const int k = used[i];
    NMRFrame& frame = fid->frame[count - i];
    const auto n = static_cast<int32_t>(*HeaderU32(h, kPoints + 4 * static_cast<size_t>(k), true));
    // An indirect dimension without a nucleus name is a series of records; the acquisition
    // dimension stays a frequency axis of an unnamed nucleus.
    if (!ReadName(std::string_view(h).substr(kNames + kNameBytes * static_cast<size_t>(k), kNameBytes), frame) &&
        k != 0) {
      MakeIndexAxis(frame, n);
      continue;
    }
    frame.pts = n;
    const double width = *HeaderF64(h, kWidths + 8 * static_cast<size_t>(k), true);  // Hz
    // The carrier, mended when a channel was left at another nucleus's frequency.
    double carrier = freq[k];
    if (frame.mass == 13 && carrier > 2 * channels.carbon && channels.hi > 190) carrier = channels.carbon;
    if (frame.mass > 13 && carrier > 2 * channels.lo && channels.lo > 10) carrier = channels.lo;
    if (!(carrier > 0) || !std::isfinite(carrier) || !std::isfinite(width) || !std::isfinite(reference)) return nullptr;
    frame.MHz = static_cast<float>(carrier);
    frame.range = static_cast<float>(2 * width / carrier);
    frame.start = static_cast<float>((-reference - width) / carrier);
    if (!std::isfinite(frame.range) || !std::isfinite(frame.start) || !std::isfinite(frame.MHz)) return nullptr;
  }
  fid->FTpref[count] = 32;
  if (*HeaderU32(marker, 0, true) == 0) fid->tIndex = static_cast<int8_t>(count);
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  auto promised = PromisedBytes(*fid);
  if (*promised - kDataStart > dataLength) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> TecmagFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
