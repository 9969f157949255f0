// Byte strings in Mac OS Roman to and from UTF-8 text, over the one character table of
// textcodec. Every byte has a character, so bytes -> text -> bytes restores any byte sequence.
#pragma once

#include <string>
#include <string_view>

// Each byte as its Mac OS Roman character, in UTF-8.
std::string MacRomanToUtf8(std::string_view bytes);
// The Mac OS Roman bytes of a UTF-8 text. A character without a byte (or a malformed sequence)
// becomes '?' and sets *ok to false; *ok is true otherwise (ok may be null).
std::string Utf8ToMacRoman(std::string_view text, bool* ok);
