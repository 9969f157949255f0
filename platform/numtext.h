// Locale-independent numbers in text: every number the program reads from or writes to a file,
// the clipboard or a report goes through these, so a decimal-comma locale never changes them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// While alive, the calling thread formats and parses numbers in the "C" locale
// (uselocale on a per-thread basis; other threads are unaffected).
class ScopedCNumericLocale {
 public:
  ScopedCNumericLocale();
  ~ScopedCNumericLocale();
  ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
  ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

 private:
  void* previous_;
};

// printf-style formatting in the "C" locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// Whole-token parses: the text (leading and trailing blanks allowed) must be one number.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int64_t> ParseInteger(std::string_view text);

// strtod-like prefix parse in the "C" locale: reads the longest number at the start of text
// (after blanks); returns the number of characters used, 0 when there is no number.
size_t ParseDoublePrefix(std::string_view text, double& value);
size_t ParseIntegerPrefix(std::string_view text, int64_t& value);

// Shortest text that reads back as the same double ("%.17g" trimmed to the shortest exact form).
std::string ShortestDouble(double value);

// Sets LC_NUMERIC to "C" for the whole process (called once the GUI toolkit has started).
void SetProcessNumericLocaleC();
