// Fixed fields of a binary header held in memory: numbers at byte offsets in either byte order,
// and bounded texts. A field that reaches past the bytes reads as 0 (or an empty text), so a
// short or hostile header never reads beyond its buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteFields {
 public:
  ByteFields() = default;
  ByteFields(std::string bytes, bool little) : bytes_(std::move(bytes)), little_(little) {}

  size_t size() const { return bytes_.size(); }
  bool little() const { return little_; }
  void setLittle(bool little) { little_ = little; }
  bool holds(uint64_t at, uint64_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }

  uint8_t u8(size_t at) const { return holds(at, 1) ? static_cast<uint8_t>(bytes_[at]) : 0; }
  uint64_t bits(size_t at, int length) const {
    if (!holds(at, static_cast<uint64_t>(length))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < length; ++i) {
      uint64_t b = static_cast<uint8_t>(bytes_[at + static_cast<size_t>(little_ ? length - 1 - i : i)]);
      v = (v << 8) | b;
    }
    return v;
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(bits(at, 2)); }
  int16_t s16(size_t at) const { return static_cast<int16_t>(bits(at, 2)); }
  uint32_t u32(size_t at) const { return static_cast<uint32_t>(bits(at, 4)); }
  int32_t s32(size_t at) const { return static_cast<int32_t>(bits(at, 4)); }
  float f32(size_t at) const {
    uint32_t w = u32(at);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  double f64(size_t at) const {
    uint64_t w = bits(at, 8);
    double d;
    std::memcpy(&d, &w, 8);
    return d;
  }
  // At most length bytes from at, ending at the first zero byte.
  std::string text(size_t at, size_t length) const {
    if (at >= bytes_.size()) return {};
    std::string_view s(bytes_.data() + at, std::min(length, bytes_.size() - at));
    return std::string(s.substr(0, s.find('\0')));
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  bool little_ = false;
};

// Copies a text into a fixed C-string field, cut to fit with its terminating zero.
template <size_t N>
void CopyField(char (&field)[N], std::string_view text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}
