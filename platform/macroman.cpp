/*
 * Converts both ways through UTF-16, leaving the character table to textcodec.
 */
#include "platform/macroman.h"

#include <cstdint>

#include "platform/textcodec.h"

std::string MacRomanToUtf8(std::string_view bytes) {
  return UTF16ToUTF8(MacRomanToUTF16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Utf8ToMacRoman(std::string_view text, bool* ok) {
  const std::u16string units = UTF8ToUTF16(text);
  std::string out;
  out.reserve(units.size());
  bool all = true;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    const int b = MacRomanByte(c);
    // U+FFFD counts as having no byte whatever the table answers, so replaced input is reported
    // through ok as a failure.
    if (b >= 0 && c != 0xFFFD) {
      out += static_cast<char>(b);
      continue;
    }
    all = false;
    out += '?';
    // A surrogate pair is one character.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) ++i;
  }
  if (ok) *ok = all;
  return out;
}
