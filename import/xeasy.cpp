// The XEASY importer: a processed 2D spectrum in a ".16" file of compressed 16-bit values, its
// parameters in the ".param" file beside it.
#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "import/filepaths.h"
#include "import/importers.h"
#include "platform/numtext.h"
#include "platform/services.h"

namespace {

constexpr size_t kValueColumn = 32;  // a value starts this many characters after its line start
constexpr uint64_t kLargestParameters = 1 << 20;

struct ParameterLine {
  const char* text;
  enum Use { kDimensions, kFrequency, kWidth, kMaximum, kSize, kIdentifier } use;
};

constexpr ParameterLine kLines[] = {
    {"Number of dimensions", ParameterLine::kDimensions},
    {"Spectrometer frequency in w", ParameterLine::kFrequency},
    {"Spectral sweep width in w", ParameterLine::kWidth},
    {"Maximum chemical shift in w", ParameterLine::kMaximum},
    {"Size of spectrum in w", ParameterLine::kSize},
    {"Identifier for dimension w", ParameterLine::kIdentifier},
};

// A float of a frame from the value text: 0 when it does not read or is not finite.
float FrameValue(std::string_view value) {
  double v = 0;
  if (ParseDoublePrefix(value, v) == 0 || !std::isfinite(v) || std::fabs(v) > 3e38) return 0;
  return static_cast<float>(v);
}

// Applies one parameter line; false when it says the spectrum is not two-dimensional.
bool ApplyLine(std::string_view line, FID& fid, bool& dimensionsSeen) {
  for (const ParameterLine& p : kLines) {
    std::string_view key = p.text;
    if (!line.starts_with(key)) continue;
    std::string_view value = line.size() > kValueColumn ? line.substr(kValueColumn) : std::string_view();
    if (p.use == ParameterLine::kDimensions) {
      int64_t n = 0;
      dimensionsSeen = true;
      return ParseIntegerPrefix(value, n) > 0 && n == 2;
    }
    const int w = line.size() > key.size() ? line[key.size()] - '0' : 0;
    if (w < 1 || w > 3) return true;
    NMRFrame& f = fid.frame[w];
    switch (p.use) {
      case ParameterLine::kFrequency: f.MHz = FrameValue(value); break;
      case ParameterLine::kWidth: f.range = FrameValue(value); break;
      case ParameterLine::kMaximum: f.start = FrameValue(value) - f.range; break;
      case ParameterLine::kSize: {
        int64_t n = 0;
        if (ParseIntegerPrefix(value, n) > 0 && n > 0 && n <= INT32_MAX) f.pts = static_cast<int32_t>(n);
        break;
      }
      case ParameterLine::kIdentifier: {
        size_t first = value.find_first_not_of(' ');
        char atom = first == std::string_view::npos ? 0 : value[first];
        f.atom = static_cast<uint8_t>(atom);
        f.mass = atom == 'C' ? 13 : atom == 'N' ? 15 : 1;
        break;
      }
      default: break;
    }
    return true;
  }
  return true;
}

std::unique_ptr<FID> Import(const std::string& path) {
  std::optional<std::string> data = WithExtension(path, "16"), parameters = WithExtension(path, "param");
  if (!data || !parameters || !IsFile(*data) || !IsFile(*parameters)) return nullptr;
  std::optional<uint64_t> size = FileSize(*parameters);
  if (!size || *size > kLargestParameters) return nullptr;
  std::optional<std::string> text = HugeString(*parameters);
  if (!text) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = *data;
  fid->version = 141;
  fid->numberType = kXEasy16;
  fid->flags = kFIDRealOnly;
  fid->tIndex = 0;
  bool dimensionsSeen = false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    size_t eol = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (!ApplyLine(line, *fid, dimensionsSeen)) return nullptr;
  }
  if (!dimensionsSeen) return nullptr;
  // Points on at least one axis, all of them in the data file.
  const int32_t a = std::max(fid->frame[1].pts, 1), b = std::max(fid->frame[2].pts, 1), c = std::max(fid->frame[3].pts, 1);
  std::optional<uint64_t> dataSize = FileSize(*data);
  if (a * int64_t(b) * c < 2 || !dataSize || 2 * uint64_t(a) * uint64_t(b) * uint64_t(c) > *dataSize) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> XEasyFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
