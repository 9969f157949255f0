// Mac OS Roman, UTF-8 and UTF-16.
#include "platform/textcodec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The characters of the bytes 0x80-0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

// (character, byte) pairs of the high half sorted by character, for encoding.
struct Reverse {
  std::array<std::pair<char16_t, uint8_t>, 128> pairs{};
  Reverse() {
    for (int i = 0; i < 128; ++i) pairs[static_cast<size_t>(i)] = {kMacRomanHigh[i], static_cast<uint8_t>(0x80 + i)};
    // Pairs compare by character first, the order the binary search in MacRomanByte needs.
    std::sort(pairs.begin(), pairs.end());
  }
};

// Built on first use and kept until the program ends.
const Reverse& ReverseTable() {
  static const Reverse table;
  return table;
}

// The lead byte carries the length and the top bits, each later byte six more: U+00E9 gives 0xC0 |
// 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUTF16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Twenty bits remain, ten for each half of the pair: U+1F600 leaves 0xF600, which gives 0xD800
    // + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// One UTF-8 sequence starting at text[i]; advances i. U+FFFD for a malformed one.
char32_t DecodeUTF8(std::string_view text, size_t& i) {
  // The caller makes sure that i is in range. This byte is consumed whatever follows, so a loop
  // over the text always moves on.
  const auto b = static_cast<uint8_t>(text[i++]);
  if (b < 0x80) return b;
  int extra = 0;
  // minimum is the smallest value that needs the sequence's length; it exposes overlong forms
  // below.
  char32_t c = 0, minimum = 0;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07, minimum = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed and is decoded next: 0xC3 0x41 gives U+FFFD
    // and then A.
    if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
  }
  // Refuses overlong forms (0xC0 0x80 decodes to 0, below 0x80), values past the end of Unicode
  // and encoded surrogates.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0xFFFD;
  return c;
}

}  // namespace

std::u16string MacRomanToUTF16(const uint8_t* bytes, size_t length) {
  std::u16string out;
  // A null pointer gives an empty string whatever length says.
  if (!bytes) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i)
    out += bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : kMacRomanHigh[bytes[i] - 0x80];
  return out;
}

int MacRomanByte(char16_t c) {
  if (c < 0x80) return c;
  const auto& pairs = ReverseTable().pairs;
  // Byte 0 sorts before the stored bytes, so the search lands on the pair of c itself if there is
  // one: 0x00C4 finds 0x80.
  auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char16_t, uint8_t>{c, 0});
  return it != pairs.end() && it->first == c ? it->second : -1;
}

std::optional<std::vector<uint8_t>> UTF16ToMacRoman(std::u16string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (char16_t c : text) {
    const int b = MacRomanByte(c);
    // One character without a byte fails the whole text. Surrogates are not in the table, so
    // characters beyond U+FFFF fail too.
    if (b < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

std::u16string UTF8ToUTF16(std::string_view text) {
  std::u16string out;
  // Enough for the result: a single unit comes from at least one byte, and a surrogate pair from
  // four.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUTF16(out, DecodeUTF8(text, i));
  return out;
}

std::string UTF16ToUTF8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i steps over the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      // Only this unit is replaced; the one after it is read on its own.
      c = 0xFFFD;
    }
    AppendUTF8(out, c);
  }
  return out;
}
