// The Jeol GX importer: a pair of files whose names differ in their last letter, the data file
// ("D": 32-bit integers, byte order guessed by format detection) and the parameter file ("P":
// lines of a five-character key, a blank and the value, keys in alphabetical order).
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "import/filepaths.h"
#include "import/importers.h"
#include "platform/atomicfile.h"
#include "platform/numtext.h"

namespace {

constexpr uint32_t kGXVersion = 160;
constexpr uint64_t kLargestParameterFile = uint64_t(16) << 20;  // bytes

// The keys, in the order the lines are expected.
enum Key { kCarrier, kComment, kWidth, kFrequency, kNucleus, kPoints, kSolvent, kTemperature, kKeys };
constexpr const char* kKeyNames[kKeys] = {"CLFRQ", "COMNT", "FREQU", "OBFRQ", "OBNUC", "POINT", "SLVNT", "TEMP."};

// The path with its last letter replaced by letter, in the case of the letter it replaces.
std::string Sibling(const std::string& path, char letter) {
  std::string s = path;
  bool upper = std::isupper(static_cast<unsigned char>(s.back()));
  s.back() = static_cast<char>(upper ? std::toupper(letter) : std::tolower(letter));
  return s;
}

// The values of the keys that are present, scanning the lines from the first "A" of the text: a
// line that sorts before the key is skipped, one that sorts after it means the key is absent.
void ScanKeys(std::string_view text, std::optional<std::string> (&values)[kKeys]) {
  size_t at = text.find('A');
  if (at == std::string_view::npos) return;
  text.remove_prefix(at);
  auto lineAt = [&text](std::string_view& line) {
    size_t eol = text.find('\n');
    line = text.substr(0, eol);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  };
  auto advance = [&text]() {
    size_t eol = text.find('\n');
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
  };
  std::string_view line;
  int key = 0;
  while (key < kKeys && !text.empty()) {
    lineAt(line);
    int order = line.substr(0, 5).compare(kKeyNames[key]);
    if (order < 0) {
      advance();
    } else if (order == 0) {
      values[key] = std::string(line.size() > 6 ? line.substr(6) : std::string_view());
      advance();
      ++key;
    } else {
      ++key;
    }
  }
}

double Number(const std::optional<std::string>& v) {
  double d = 0;
  if (v) ParseDoublePrefix(*v, d);
  return d;
}

std::unique_ptr<FID> Import(const std::string& path) {
  // 1. The data file.
  if (path.empty() || path.back() == '/') return nullptr;
  const std::string data = Sibling(path, 'D');
  std::optional<uint64_t> dataSize = FileSize(data);
  if (!dataSize) return nullptr;

  // 2. A zeroed descriptor.
  auto fid = std::make_unique<FID>();
  fid->file = data;
  fid->version = kGXVersion;
  fid->numberType = kInt32;
  fid->tIndex = 1;
  fid->FTpref[1] = 32;

  // 3. The parameter file.
  std::string text;
  if (!ReadWholeFile(Sibling(path, 'P'), text, kLargestParameterFile)) return nullptr;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  std::optional<std::string> values[kKeys];
  ScanKeys(text, values);

  // 4. Values.
  NMRFrame& f = fid->frame[1];
  if (values[kComment]) {
    fid->extra = *values[kComment];
    fid->flags |= kFIDHasTitle | kFIDOldExtrasWaiting;
  }
  const double MHz = Number(values[kFrequency]);
  if (const auto& v = values[kNucleus]) {
    // The mass, the element letter, the second letter.
    std::string_view s = *v;
    int64_t mass = 0;
    size_t used = ParseIntegerPrefix(s, mass);
    if (used > 0 && mass >= 0 && mass <= 255 && used < s.size()) {
      f.mass = static_cast<uint8_t>(mass);
      if (std::isalpha(static_cast<unsigned char>(s[used]))) f.atom = static_cast<uint8_t>(s[used]);
      if (f.atom && used + 1 < s.size() && std::islower(static_cast<unsigned char>(s[used + 1])))
        f.lower = static_cast<uint8_t>(s[used + 1]);
    }
  }
  int64_t points = 0;
  if (values[kPoints]) ParseIntegerPrefix(*values[kPoints], points);
  if (points / 2 < 1 || points / 2 > INT32_MAX) return nullptr;
  f.pts = static_cast<int32_t>(points / 2);
  if (values[kSolvent] || values[kTemperature]) {
    fid->details = std::make_unique<AcquisitionDetails>();
    if (const auto& v = values[kSolvent]) {
      std::string_view s = *v;
      size_t i = 0;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      size_t n = 0;
      while (i + n < s.size() && n < sizeof fid->details->solvent - 1 && !std::isspace(static_cast<unsigned char>(s[i + n])))
        ++n;
      std::memcpy(fid->details->solvent, s.data() + i, n);
    }
    if (values[kTemperature]) {
      float kelvin = static_cast<float>(Number(values[kTemperature]) + 273.15);
      fid->details->temperature = std::isfinite(kelvin) ? kelvin : 0;
    }
  }

  // 5. The frame.
  if (!(MHz > 0) || !std::isfinite(MHz)) return nullptr;
  f.MHz = static_cast<float>(MHz);
  f.range = static_cast<float>(Number(values[kWidth]) / MHz);
  f.start = static_cast<float>(-Number(values[kCarrier]) / MHz);
  if (!std::isfinite(f.MHz) || !std::isfinite(f.range) || !std::isfinite(f.start)) return nullptr;
  // The points must be in the data file (interleaved pairs of 32-bit integers).
  if (uint64_t(f.pts) * 8 > *dataSize) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> GXFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
