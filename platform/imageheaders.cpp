/*
 * Works out picture dimensions from raw bytes. ImageHeaderSize picks a format by its signature and
 * hands over to that format's reader, which checks that the bytes exist before Big or Little
 * fetches them and passes the result through Checked. PDF data is searched as text instead.
 */
#include "platform/imageheaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The caller makes sure at + bytes stays within d. Bytes 01 02 give 258 here and 513 in Little.
uint32_t Big(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + i];
  return v;
}

uint32_t Little(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + i];
  return v;
}

// Also catches a TIFF directory without a width or height entry, which arrives as 0. The upper
// limit keeps the casts to int exact.
std::optional<PixelSize> Checked(uint32_t w, uint32_t h) {
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PixelSize> PngSize(const std::vector<uint8_t>& d) {
  if (d.size() < 24 || std::memcmp(&d[12], "IHDR", 4) != 0) return std::nullopt;
  return Checked(Big(d, 16, 4), Big(d, 20, 4));
}

std::optional<PixelSize> JpegSize(const std::vector<uint8_t>& d) {
  size_t i = 2;
  while (i + 4 <= d.size()) {
    if (d[i] != 0xFF) return std::nullopt;
    uint8_t marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone, with no length field after them.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    uint32_t length = Big(d, i + 2, 2);
    // C4, C8 and CC lie in the frame range but do not start a frame.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Height sits at i + 5 and width at i + 7, two bytes each.
      if (i + 9 > d.size()) return std::nullopt;
      return Checked(Big(d, i + 7, 2), Big(d, i + 5, 2));
    }
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker: a length of 16 moves i by 18.
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<PixelSize> TiffSize(const std::vector<uint8_t>& d) {
  if (d.size() < 8) return std::nullopt;
  bool little = d[0] == 'I';
  auto read = [&](size_t at, int bytes) { return little ? Little(d, at, bytes) : Big(d, at, bytes); };
  size_t ifd = read(4, 4);
  if (ifd + 2 > d.size()) return std::nullopt;
  uint32_t count = read(ifd, 2), width = 0, height = 0;
  for (uint32_t k = 0; k < count; ++k) {
    // Entries are 12 bytes each after a two-byte count: with the directory at 8, entry 1 starts at
    // 22.
    size_t e = ifd + 2 + 12 * static_cast<size_t>(k);
    if (e + 12 > d.size()) return std::nullopt;
    uint32_t tag = read(e, 2), type = read(e + 2, 2);
    // Type 3 is a 16-bit value at the start of the four-byte field. Reading all four bytes of a
    // big-endian 640 would give 41943040.
    uint32_t value = type == 3 ? read(e + 8, 2) : read(e + 8, 4);
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return Checked(width, height);
}

// A number after blanks; advances past it.
std::optional<double> NumberAt(std::string_view s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\r' || s[i] == '\n' || s[i] == '\t')) ++i;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (ec != std::errc()) return std::nullopt;
  i = static_cast<size_t>(end - s.data());
  return v;
}

}  // namespace

std::optional<PixelSize> ImageHeaderSize(const std::vector<uint8_t>& d) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (d.size() >= 8 && std::memcmp(d.data(), kPng, 8) == 0) return PngSize(d);
  if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return JpegSize(d);
  if (d.size() >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                        (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
    return TiffSize(d);
  return std::nullopt;
}

std::optional<DRect> FirstPDFMediaBox(const std::vector<uint8_t>& data) {
  std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
  if (s.substr(0, 5) != "%PDF-") return std::nullopt;
  size_t at = s.find("/MediaBox");
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = s.find_first_not_of(" \r\n\t", at + 9);
  // A box given as a reference to another object, not as an array, yields none.
  if (i == std::string_view::npos || s[i] != '[') return std::nullopt;
  ++i;
  double v[4];
  for (double& x : v) {
    auto n = NumberAt(s, i);
    if (!n) return std::nullopt;
    x = *n;
  }
  // The corners may come in either order: [612 792 0 0] gives origin 0, 0 and sides 612 and 792.
  return DRect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::fabs(v[2] - v[0]), std::fabs(v[3] - v[1])};
}
