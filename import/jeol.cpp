// The Jeol Delta importer: one file with a binary header (big-endian numbers, eight entries per
// axis array), a parameter section and the points as 64-bit floats, one-dimensional or
// two-dimensional in square tiles.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "import/filepaths.h"
#include "import/nucleusname.h"
#include "import/importers.h"
#include "platform/numtext.h"

namespace {

constexpr uint32_t kDeltaVersion = 141;
constexpr size_t kHeaderBytes = 3000;             // read at first
constexpr uint64_t kLargestSection = uint64_t(64) << 20;  // bytes of parameter section searched

// Header offsets.
constexpr size_t kEndian = 8, kDataFormat = 14, kAxisType = 24, kUnits = 32, kTitle = 48, kOffsetStart = 208,
                 kOffsetStop = 240, kAxisStart = 272, kAxisStop = 336, kComment = 680, kBaseFrequency = 1064,
                 kZeroPoint = 1128, kParameterStart = 1212, kParameterLength = 1216, kDataStart = 1284;
constexpr size_t kTitleBytes = 124, kCommentBytes = 128;

// Data formats, axis types and units.
constexpr uint8_t kOneDimensional = 1, kTwoDimensional = 2, kSmallTwoDimensional = 12;
constexpr uint8_t kAxisReal = 1, kAxisComplex = 3;
constexpr uint8_t kUnitSeconds = 28, kUnitHz = 13;
constexpr int kTileEdge = 32;  // points: longer axes of tiled data are whole tiles
constexpr int kSmallTileEdge = 4;  // points: the tiles of small two-dimensional data

uint32_t U32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
double F64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A text field of the header, up to its first zero byte.
std::string TextField(const std::string& header, size_t offset, size_t length) {
  std::string t = header.substr(offset, length);
  return t.substr(0, t.find('\0'));
}

// Where the named parameters of the header live: the 3000 bytes read first, and the rest of the
// parameter section, read only when a name is not among the first 3000 bytes.
class ParameterText {
 public:
  ParameterText(const std::string& path, const std::string& header, uint64_t fileSize)
      : path_(path), header_(header), fileSize_(fileSize) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(header.data());
    start_ = U32(h + kParameterStart);
    length_ = U32(h + kParameterLength);
  }

  // The parameter section itself; none when it cannot be read.
  const std::string* section() {
    if (!loaded_) {
      loaded_ = true;
      if (start_ < fileSize_ && length_ > 0) {
        uint64_t length = std::min<uint64_t>({length_, fileSize_ - start_, kLargestSection});
        if (ReadFileBytes(path_, start_, static_cast<size_t>(length), section_)) haveSection_ = true;
      }
    }
    return haveSection_ ? &section_ : nullptr;
  }

  // Byte offset (from the start of the file) of the first name, case-insensitive, that starts
  // within [from, 3000) of the header; failing that, anywhere in the parameter section beyond
  // the header's 3000 bytes. -1 when there is none.
  int64_t find(std::string_view name, size_t from) {
    const std::string key = Upper(name);
    size_t at = Upper(header_).find(key, from);
    if (at != std::string::npos) return static_cast<int64_t>(at);
    const std::string* s = section();
    if (!s) return -1;
    // Names that end beyond the header's 3000 bytes (they may start just before it).
    const uint64_t end = kHeaderBytes - std::min(kHeaderBytes, key.size() - 1);
    const uint64_t skip = start_ < end ? end - start_ : 0;
    if (skip >= s->size()) return -1;
    at = Upper(*s).find(key, static_cast<size_t>(skip));
    return at == std::string::npos ? -1 : static_cast<int64_t>(start_ + at);
  }

  // `length` bytes at a file offset, from the header or the section ("" when out of reach).
  std::string bytesAt(int64_t offset, size_t length) {
    if (offset < 0) return {};
    if (static_cast<uint64_t>(offset) + length <= header_.size()) return header_.substr(static_cast<size_t>(offset), length);
    const std::string* s = section();
    if (!s || static_cast<uint64_t>(offset) < start_) return {};
    uint64_t in = static_cast<uint64_t>(offset) - start_;
    if (in + length > s->size()) return {};
    return s->substr(static_cast<size_t>(in), length);
  }

 private:
  std::string path_;
  const std::string& header_;
  uint64_t fileSize_;
  uint64_t start_ = 0, length_ = 0;
  bool loaded_ = false, haveSection_ = false;
  std::string section_;
};

// The value of a nucleus parameter: the 16-byte slot before the slot that holds its name.
std::string NucleusValue(ParameterText& text, std::string_view name) {
  int64_t at = text.find(name, 1000);
  if (at < 0) return {};
  int64_t slot = at / 16 * 16;
  std::string v = text.bytesAt(slot - 16, 16);
  return v.substr(0, v.find('\0'));
}

bool DigitalFilterOn(ParameterText& text) {
  int64_t at = text.find("DIGITAL_FILTER ", 2000);
  return at >= 0 && text.bytesAt(at - 20, 4) == "TRUE";
}

// Skips bytes below 0x20.
size_t SkipControl(const std::string& s, size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x20) ++i;
  return i;
}
bool IntegerAt(const std::string& s, size_t& i, int64_t& value) {
  if (i >= s.size()) return false;
  size_t used = ParseIntegerPrefix(std::string_view(s).substr(i, 32), value);
  if (used == 0) return false;
  i += used;
  return true;
}

// The delay, in points, of a filter of n stages with orders o and decimation factors f: the sum
// over the stages, last first, of o_i / (2 f_i f_(i+1) ... f_(n-1)); 0 when it is not positive.
double StagesDelay(int64_t n, const int64_t* orders, const int64_t* factors) {
  double delay = 0, product = 1;
  for (int64_t k = n - 1; k >= 0; --k) {
    product *= static_cast<double>(factors[k]);
    delay += static_cast<double>(orders[k]) / (2 * product);
  }
  return std::isfinite(delay) && delay > 0 ? delay : 0;  // a negative delay is no delay
}

// The delay of the digital filter, in points, from its description after "STOP_RIPPLE" in the
// parameter section: the number of stages n, their orders o and decimation factors f. The delay
// is the sum over the stages, last first, of o_i / (2 f_i f_(i+1) ... f_(n-1)). 0 when there is
// no description or it cannot be read.
double FilterDelay(ParameterText& text) {
  const std::string* s = text.section();
  if (!s) return 0;
  size_t i = s->find("STOP_RIPPLE");
  if (i == std::string::npos) return 0;
  constexpr int64_t kMostStages = 32;
  int64_t n = 0;
  i = SkipControl(*s, i + 32);
  if (!IntegerAt(*s, i, n) || n < 1 || n > kMostStages) return 0;
  int64_t orders[kMostStages], factors[kMostStages];
  for (int64_t k = 0; k < n; ++k) {
    i = s->find(' ', i);
    if (i == std::string::npos || !IntegerAt(*s, ++i, orders[k])) return 0;
  }
  i = s->find('O', i);
  if (i == std::string::npos) return 0;
  i += 1 + 32;
  for (int64_t k = 0; k < n; ++k) {
    i = SkipControl(*s, i);
    if (!IntegerAt(*s, i, factors[k]) || factors[k] == 0) return 0;
  }
  return StagesDelay(n, orders, factors);
}

// The text value of a parameter of the section: the 16 bytes that end 4 bytes before its name
// (names are padded with blanks), or empty when the name is not there.
std::string NamedValue(const std::string& s, std::string_view name) {
  size_t at = 0;
  while ((at = s.find(name, at)) != std::string::npos) {
    size_t end = at + name.size();
    if (at >= 20 && s[at - 1] == '\0' && end < s.size() && s[end] == ' ') {
      std::string v = s.substr(at - 20, 16);
      return v.substr(0, v.find('\0'));
    }
    at = end;
  }
  return {};
}

// Newer files keep the filter as named parameters instead: "orders" holds the number of stages
// and their orders ("2 54 73"), "factors" the decimation factors ("8  2").
double NamedFilterDelay(ParameterText& text) {
  const std::string* s = text.section();
  if (!s) return 0;
  std::string orderText = NamedValue(*s, "orders"), factorText = NamedValue(*s, "factors");
  constexpr int64_t kMostStages = 32;
  int64_t n = 0, orders[kMostStages], factors[kMostStages];
  size_t i = 0;
  auto next = [](const std::string& t, size_t& at, int64_t& v) {
    while (at < t.size() && t[at] == ' ') ++at;
    return IntegerAt(t, at, v);
  };
  if (!next(orderText, i, n) || n < 1 || n > kMostStages) return 0;
  for (int64_t k = 0; k < n; ++k)
    if (!next(orderText, i, orders[k])) return 0;
  i = 0;
  for (int64_t k = 0; k < n; ++k)
    if (!next(factorText, i, factors[k]) || factors[k] == 0) return 0;
  return StagesDelay(n, orders, factors);
}

bool Finite(const NMRFrame& f) {
  return std::isfinite(f.range) && std::isfinite(f.start) && std::isfinite(f.MHz) && std::isfinite(f.timeshift);
}

std::unique_ptr<FID> Import(const std::string& file) {
  // 1. The header.
  std::optional<uint64_t> fileSize = FileSize(file);
  std::string header;
  if (!fileSize || !ReadFileBytes(file, 0, kHeaderBytes, header)) return nullptr;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(header.data());
  ParameterText parameters(file, header, *fileSize);

  // 2. A zeroed descriptor.
  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = kDeltaVersion;
  fid->flags = kFIDLooseNativeFile | kFIDOldExtrasWaiting | kFIDHasTitle;
  if (h[kEndian] != 0) fid->flags |= kFIDLittleEndian;
  fid->FTpref[1] = 1;

  // 4. Storage and dimensions.
  int dims = 0;
  switch (h[kDataFormat]) {
    case kOneDimensional: dims = 1; fid->blockSize = 8192; break;
    case kTwoDimensional: dims = 2; fid->blockSize = 8192; fid->flags |= kFIDBlockMatrix; break;
    case kSmallTwoDimensional: dims = 2; fid->blockSize = 128; fid->flags |= kFIDBlockMatrix; break;
    default: return nullptr;
  }
  fid->numberType = kFloat64;
  fid->header = U32(h + kDataStart);
  const bool tiled = fid->flags & kFIDBlockMatrix;

  // Axis types: real data, or real and imaginary parts in separate halves; a complex second
  // axis makes a phase-sensitive 2D.
  const bool realOnly = h[kAxisType] == kAxisReal;
  const bool phaseSensitive = !realOnly && dims == 2 && h[kAxisType + 1] == kAxisComplex;
  fid->flags |= realOnly ? kFIDRealOnly : kFIDInterleaved;
  if (phaseSensitive) {
    fid->flags |= kFIDJeolPhaseSensitive2D;
    fid->FTpref[1] = 33;
  }

  // 3. The digital filter's delay, or its measurement by the point decoder.
  double delay = 0;
  if (DigitalFilterOn(parameters)) {
    delay = FilterDelay(parameters);
    if (delay == 0) delay = NamedFilterDelay(parameters);
    if (delay == 0) fid->flags |= kFIDMeasureTimeShift;
  }

  // 5. Time domain when axis 0 is in seconds.
  fid->FTpref[dims] = 32;
  const bool timeDomain = h[kUnits + 1] == kUnitSeconds;
  if (timeDomain) fid->tIndex = static_cast<int8_t>(dims);

  // 6. The frames, axis 0 being the direct dimension.
  const std::string domains[2] = {NucleusValue(parameters, "X_DOMAIN "),
                                  dims > 1 ? NucleusValue(parameters, "Y_DOMAIN ") : std::string()};
  // Values stored: tiled axes are padded to whole tiles (an axis shorter than a tile fills one).
  const int64_t tileEdge = h[kDataFormat] == kSmallTwoDimensional ? kSmallTileEdge : kTileEdge;
  auto stored = [&](int64_t points) { return tiled ? (points + tileEdge - 1) / tileEdge * tileEdge : points; };
  int64_t values = realOnly ? 1 : 2;
  for (int i = 0; i < dims; ++i) {
    NMRFrame& f = fid->frame[dims - i];
    const int64_t first = U32(h + kOffsetStart + 4 * i), last = U32(h + kOffsetStop + 4 * i);
    const int64_t points = last - first + 1;
    if (points < 1 || points > INT32_MAX / 2) return nullptr;
    if (tiled && points > kTileEdge && points % kTileEdge != 0) return nullptr;
    f.pts = static_cast<int32_t>(phaseSensitive && i == dims - 1 ? 2 * points : points);
    values *= phaseSensitive && i == dims - 1 ? 2 * stored(points) : stored(points);
    const double axisStart = F64(h + kAxisStart + 8 * i), axisStop = F64(h + kAxisStop + 8 * i);
    const double base = F64(h + kBaseFrequency + 8 * i), zero = F64(h + kZeroPoint + 8 * i);
    if (!std::isfinite(axisStart) || !std::isfinite(axisStop) || !std::isfinite(base) || !std::isfinite(zero))
      return nullptr;
    bool index = false;
    if (timeDomain && base > 1) {
      // The width from the sampling: the axis start and stop are the times (seconds) of the
      // first and the last point, points - 1 dwell times apart.
      f.MHz = static_cast<float>(base);
      const int64_t intervals = points > 1 ? points - 1 : 1;
      f.range = static_cast<float>(intervals / ((axisStop - axisStart) * base));
      f.start = static_cast<float>((zero - 0.5) * f.range);
      if (i == 0) f.timeshift = static_cast<float>(0 - delay);
    } else if (timeDomain) {
      index = true;
      f.MHz = 1;
      f.range = static_cast<float>(points);
      f.start = -static_cast<float>(points);
      f.atom = f.lower = '.';
    } else {
      double from = axisStart, to = axisStop;
      if (h[kUnits + 2 * i + 1] == kUnitHz) {
        from /= base;
        to /= base;
      }
      f.MHz = static_cast<float>(base);
      f.range = static_cast<float>(from - to);
      f.start = static_cast<float>(to);
    }
    if (!index) {
      NucleusSymbol n = ReadNucleusName(domains[i == 0 ? 0 : 1]);
      f.mass = n.mass;
      f.atom = n.atom;
      f.lower = n.lower;
    }
    if (!Finite(f)) return nullptr;
  }
  // The points must all be in the file.
  if (uint64_t(fid->header) > *fileSize || uint64_t(values) > (*fileSize - fid->header) / 8) return nullptr;

  // 7. The title: the header's title and comment.
  std::string title = TextField(header, kTitle, kTitleBytes);
  std::string comment = TextField(header, kComment, kCommentBytes);
  if (!title.empty() && !comment.empty()) title += '\r';
  fid->extra = title + comment;
  return fid;
}

}  // namespace

std::unique_ptr<FID> JeolFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
