/*
 * Reads and writes numbers the same way whatever locale is in force. Formatting switches the
 * calling thread to the "C" locale for its duration, while parsing rests on from_chars, which
 * ignores locales, and needs the switch only for its strtod fallback. The whole-token parsers trim
 * the text, call the matching prefix parser and accept the result only if it used everything.
 */
#include "platform/numtext.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

// Made on the first call and kept for the life of the process, since threads may still have it in
// use.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

// uselocale returns the thread's former locale, which the destructor puts back, so nested scopes
// unwind correctly.
ScopedCNumericLocale::ScopedCNumericLocale() : previous_(uselocale(CLocale())) {}

ScopedCNumericLocale::~ScopedCNumericLocale() { uselocale(static_cast<locale_t>(previous_)); }

std::string VFormatC(const char* format, va_list args) {
  ScopedCNumericLocale c;
  va_list copy;
  // Measuring uses up a va_list, so the first pass works on a copy and leaves args for the second.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the terminator: 255 characters still fit the small buffer, 256 need a second pass
  // with 257 bytes.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormatC(format, args);
  va_end(args);
  return s;
}

// The count returned includes the blanks and plus skipped: "  +1.5x" gives 1.5 and 6.
size_t ParseDoublePrefix(std::string_view text, double& value) {
  size_t skip = 0;
  while (skip < text.size() && IsBlank(text[skip])) ++skip;
  const char* begin = text.data() + skip;
  const char* end = text.data() + text.size();
  const char* p = begin;
  if (p < end && *p == '+') ++p;  // from_chars refuses a leading plus
  auto r = std::from_chars(p, end, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: take it as the infinity or zero strtod would give.
    ScopedCNumericLocale c;
    // strtod needs a terminated string, so only the characters from_chars matched are copied.
    std::string copy(p, static_cast<size_t>(r.ptr - p));
    value = std::strtod(copy.c_str(), nullptr);
  } else if (r.ec != std::errc()) {
    return 0;
  }
  if (p != begin && (r.ptr == p)) return 0;
  return static_cast<size_t>(r.ptr - text.data());
}

size_t ParseIntegerPrefix(std::string_view text, int64_t& value) {
  size_t skip = 0;
  while (skip < text.size() && IsBlank(text[skip])) ++skip;
  const char* begin = text.data() + skip;
  const char* end = text.data() + text.size();
  const char* p = begin;
  if (p < end && *p == '+') ++p;
  auto r = std::from_chars(p, end, value, 10);
  // Unlike the double version, a number beyond 64 bits counts as no number.
  if (r.ec != std::errc()) return 0;
  return static_cast<size_t>(r.ptr - text.data());
}

std::optional<double> ParseDouble(std::string_view text) {
  std::string_view t = Trim(text);
  double v = 0;
  size_t used = ParseDoublePrefix(t, v);
  // "1.5 mm" is refused here: 3 characters used out of 6.
  if (used == 0 || used != t.size()) return std::nullopt;
  return v;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  std::string_view t = Trim(text);
  int64_t v = 0;
  size_t used = ParseIntegerPrefix(t, v);
  if (used == 0 || used != t.size()) return std::nullopt;
  return v;
}

std::string ShortestDouble(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

void SetProcessNumericLocaleC() { std::setlocale(LC_NUMERIC, "C"); }
