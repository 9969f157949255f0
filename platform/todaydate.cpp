// The date and time of printed headers, in the user's locale: long date and short time style,
// as the locale's own date conventions write them (ICU's date formats).
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/services.h"

namespace {

// ICU's name of a C library locale: "de_DE.UTF-8" and "de_DE@euro" are "de_DE"; the C and POSIX
// locales write English.
std::string IcuLocale(const char* name) {
  std::string n = name ? name : "";
  n = n.substr(0, n.find_first_of(".@"));
  if (n.empty() || n == "C" || n == "POSIX") return "en_US";
  return n;
}

// Without ICU's formats: the C library's own date, and hours and minutes.
std::string CLibraryDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, "%x %H:%M", &local);
  return std::string(buf, n);
}

}  // namespace

std::string LongDateShortTime(std::time_t when, const std::string& zone) {
  const std::string locale = IcuLocale(std::setlocale(LC_TIME, nullptr));
  std::u16string zoneId(zone.begin(), zone.end());
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(UDAT_SHORT, UDAT_LONG, locale.c_str(), zone.empty() ? nullptr : zoneId.data(),
                                  zone.empty() ? 0 : static_cast<int32_t>(zoneId.size()), nullptr, 0, &status);
  if (U_FAILURE(status)) return CLibraryDate(when);
  UChar text[256];
  const int32_t length = udat_format(format, static_cast<UDate>(when) * 1000.0, text, 256, nullptr, &status);
  udat_close(format);
  if (U_FAILURE(status) || length > 256) return CLibraryDate(when);
  // Newer locale data put a narrow no-break space before "AM"; many page fonts have no glyph
  // for it, so the header gets a plain space.
  for (int32_t k = 0; k < length; ++k)
    if (text[k] == u'\u202F') text[k] = u' ';
  char utf8[1024];
  int32_t bytes = 0;
  u_strToUTF8(utf8, sizeof utf8, &bytes, text, length, &status);
  if (U_FAILURE(status) || bytes > static_cast<int32_t>(sizeof utf8)) return CLibraryDate(when);
  return std::string(utf8, static_cast<size_t>(bytes));
}

std::string TodayDate() { return LongDateShortTime(std::time(nullptr)); }
