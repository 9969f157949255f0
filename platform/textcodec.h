// Text encodings of stored and pasted text: Mac OS Roman (plain-text notes of documents written
// on the Mac, carriage-return line ends) and UTF-8 / UTF-16 conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every byte decodes; 0x00-0x7F are ASCII, line ends stay as they are (CR).
std::u16string MacRomanToUTF16(const uint8_t* bytes, size_t length);
// Strict: none when a character has no Mac OS Roman byte.
std::optional<std::vector<uint8_t>> UTF16ToMacRoman(std::u16string_view text);
// The Mac OS Roman byte of one UTF-16 unit, or -1.
int MacRomanByte(char16_t c);

// UTF-8 to UTF-16 and back; malformed UTF-8 sequences and lone surrogates become U+FFFD.
std::u16string UTF8ToUTF16(std::string_view text);
std::string UTF16ToUTF8(std::u16string_view text);
