/*
 * Decodes header numbers, finds numbers after text keys and compares a descriptor's size with its
 * data file. The header readers test the bounds before calling Bits, which tests nothing itself;
 * the text readers find their place with KeyEnd and parse at most 64 characters from there.
 * Failure comes back as an empty optional. DataFileHoldsPoints needs the frames, sample format,
 * flags and header size filled in first.
 */
#include "import/vendorfields.h"

#include <cmath>
#include <cstring>

#include "import/filepaths.h"
#include "platform/numtext.h"

namespace {

// Shifts bytes in from the most significant down, so the host's byte order plays no part: 01 02 00
// 00 gives 513 when little, 0x01020000 otherwise.
uint64_t Bits(std::string_view header, size_t at, int bytes, bool little) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    auto b = static_cast<uint8_t>(header[at + static_cast<size_t>(little ? bytes - 1 - i : i)]);
    v = (v << 8) | b;
  }
  return v;
}

// Subtracting after the first test avoids the wraparound that at + bytes could suffer for a huge
// offset.
bool Within(std::string_view header, size_t at, size_t bytes) { return at <= header.size() && bytes <= header.size() - at; }

}  // namespace

std::optional<uint32_t> HeaderU32(std::string_view header, size_t at, bool little) {
  if (!Within(header, at, 4)) return std::nullopt;
  return static_cast<uint32_t>(Bits(header, at, 4, little));
}

std::optional<float> HeaderF32(std::string_view header, size_t at, bool little) {
  auto u = HeaderU32(header, at, little);
  if (!u) return std::nullopt;
  float f;
  std::memcpy(&f, &*u, 4);
  return f;
}

std::optional<double> HeaderF64(std::string_view header, size_t at, bool little) {
  if (!Within(header, at, 8)) return std::nullopt;
  uint64_t u = Bits(header, at, 8, little);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::optional<size_t> KeyEnd(std::string_view text, std::string_view key, size_t from) {
  if (from > text.size()) return std::nullopt;
  size_t at = text.find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at + key.size();
}

std::optional<double> RealAfterKey(std::string_view text, std::string_view key, size_t from, size_t* end) {
  auto at = KeyEnd(text, key, from);
  if (!at) return std::nullopt;
  double v = 0;
  size_t used = ParseDoublePrefix(text.substr(*at, 64), v);
  if (used == 0 || !std::isfinite(v)) return std::nullopt;
  // On failure end keeps its old value.
  if (end) *end = *at + used;
  return v;
}

std::optional<int64_t> IntegerAfterKey(std::string_view text, std::string_view key, size_t from, size_t* end) {
  auto at = KeyEnd(text, key, from);
  if (!at) return std::nullopt;
  int64_t v = 0;
  size_t used = ParseIntegerPrefix(text.substr(*at, 64), v);
  if (used == 0) return std::nullopt;
  if (end) *end = *at + used;
  return v;
}

std::optional<int32_t> WholeCount(double value, int32_t lowest, int32_t highest) {
  // The range test must precede the cast, which is undefined for values outside int32_t; 2.5 fails
  // the floor test.
  if (!std::isfinite(value) || value != std::floor(value) || value < lowest || value > highest) return std::nullopt;
  return static_cast<int32_t>(value);
}

void MakeIndexAxis(NMRFrame& frame, int32_t n) {
  frame.pts = n;
  frame.range = static_cast<float>(n);
  frame.MHz = static_cast<float>(n);
  frame.start = -static_cast<float>(n);
  frame.mass = 0;
  frame.atom = frame.lower = '.';
}

std::optional<uint64_t> PromisedBytes(const FID& fid) {
  uint64_t bytes;
  switch (fid.numberType) {
    case kInt16:
    case kXEasy16: bytes = 2; break;
    case kInt24: bytes = 3; break;
    case kFloat64: bytes = 8; break;
    default: bytes = 4;
  }
  if (!(fid.flags & kFIDRealOnly)) bytes *= 2;
  constexpr uint64_t kMost = uint64_t(1) << 50;
  for (int f = 0; f <= 3; ++f) {
    int32_t pts = fid.frame[f].pts;
    if (pts < 0) return std::nullopt;
    // Frames of 0 or 1 points leave the product alone, so unused ones need no special case:
    // complex floats of 1024 by 256 take 8 * 1024 * 256 = 2097152 bytes.
    if (pts > 1) bytes *= static_cast<uint64_t>(pts);
    if (bytes > kMost) return std::nullopt;
  }
  return bytes + fid.header;
}

bool DataFileHoldsPoints(const FID& fid) {
  auto needed = PromisedBytes(fid);
  auto size = FileSize(fid.file);
  return needed && size && *needed <= *size;
}
