// The Siemens spectroscopy importer (".rda"): a text header of "Key: value" lines closed by
// ">>> End of header <<<", then complex 64-bit float points in the machine's (little-endian)
// order.
#include <cmath>
#include <new>
#include <string_view>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"
#include "platform/numtext.h"

namespace {

constexpr size_t kKeyBytes = 2559;           // the keys are looked for in this much text
constexpr size_t kLongestHeader = 1u << 16;  // bytes searched for the end marker
constexpr int32_t kMostPoints = INT32_MAX / 16;
constexpr std::string_view kEndOfHeader = ">>> End of header <<<";

struct Key {
  std::string_view name;
  size_t compared;  // leading characters compared
};
constexpr Key kKeys[7] = {{"DwellTime:", 8},     {"MRFrequency:", 8},     {"Nucleus:", 8},       {"VectorSize:", 8},
                          {"NumberOfRows:", 8},  {"NumberOfColumns:", 12}, {"NumberOf3DParts:", 12}};

// Where each key's value begins: each key at the start of a line, after the previous one.
bool FindKeys(std::string_view text, size_t (&value)[7], size_t& after) {
  size_t at = 0;
  for (int k = 0; k < 7; ++k) {
    std::string_view prefix = kKeys[k].name.substr(0, kKeys[k].compared);
    for (;;) {
      size_t eol = text.find('\n', at);
      if (eol == std::string_view::npos) return false;
      at = eol + 1;
      if (text.substr(at, prefix.size()) == prefix) break;
    }
    size_t colon = text.find(':', at);
    value[k] = colon == std::string_view::npos ? text.size() : colon + 1;
    at = value[k];
  }
  after = at;
  return true;
}

double Real(std::string_view text, size_t at) {
  double v = NAN;
  if (at < text.size()) ParseDoublePrefix(text.substr(at, 64), v);
  return v;
}
int64_t Integer(std::string_view text, size_t at) {
  int64_t v = -1;
  if (at < text.size() && ParseIntegerPrefix(text.substr(at, 64), v) == 0) v = -1;
  return v;
}

std::unique_ptr<FID> Import(const std::string& file) {
  auto size = FileSize(file);
  if (!size) return nullptr;
  std::string text;
  if (!ReadFileBytes(file, 0, static_cast<size_t>(std::min<uint64_t>(*size, kLongestHeader)), text)) return nullptr;
  size_t value[7], after = 0;
  if (!FindKeys(std::string_view(text).substr(0, kKeyBytes), value, after)) return nullptr;
  // The end marker, and the points after the line end that closes its line.
  size_t marker = text.find(kEndOfHeader, after);
  if (marker == std::string::npos) return nullptr;
  size_t eol = text.find('\n', marker);
  if (eol == std::string::npos) return nullptr;

  const int64_t dwell = Integer(text, value[0]);  // microseconds
  const double carrier = Real(text, value[1]);    // MHz
  const int64_t points = Integer(text, value[3]);
  const int64_t rows = Integer(text, value[4]), columns = Integer(text, value[5]), parts = Integer(text, value[6]);
  if (dwell <= 0 || !(carrier > 0) || !std::isfinite(carrier) || points < 2 || points > kMostPoints || rows < 1 ||
      columns < 1 || parts < 1 || rows * columns > INT32_MAX / std::max<int64_t>(parts, 1))
    return nullptr;
  const int64_t r = rows * columns;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat64;
  fid->flags = kFIDLittleEndian;
  fid->header = static_cast<uint32_t>(eol + 1);
  fid->blockSize = static_cast<uint32_t>(points * 16);

  // The spectral frame, above the rows and the parts.
  const int d = 1 + (r > 1 ? 1 : 0) + (parts >= 2 ? 1 : 0);
  fid->tIndex = static_cast<int8_t>(d);
  fid->FTpref[d] = 32;
  NMRFrame& frame = fid->frame[d];
  frame.MHz = static_cast<float>(carrier);
  frame.range = static_cast<float>(1e6 / static_cast<double>(dwell) / carrier);
  frame.pts = static_cast<int32_t>(points);
  // The nucleus: the mass, then its letters after the colon ("1H", "31P").
  int64_t mass = Integer(text, value[2]);
  frame.mass = static_cast<uint8_t>(mass > 0 && mass <= 255 ? mass : 0);
  for (size_t i = value[2]; i < eol && text[i] != '\n'; ++i)
    if (static_cast<uint8_t>(text[i]) > '@') {
      frame.atom = static_cast<uint8_t>(text[i]);
      if (static_cast<uint8_t>(text[i + 1]) > 0x60) frame.lower = static_cast<uint8_t>(text[i + 1]);
      break;
    }
  // Index axes below: the rows, then the parts. With one row and several parts, frame 1 holds
  // the parts.
  if (d == 3) {
    MakeIndexAxis(fid->frame[2], static_cast<int32_t>(r));
    MakeIndexAxis(fid->frame[1], static_cast<int32_t>(parts));
  } else if (d == 2) {
    MakeIndexAxis(fid->frame[1], static_cast<int32_t>(r > 1 ? r : parts));
  }
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> SiemensFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
