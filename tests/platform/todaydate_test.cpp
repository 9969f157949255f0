// The date and time of printed headers: the locale's long date and short time, without the
// weekday, in the language of the locale's dates.
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

#include "platform/services.h"

namespace {

// Sets LC_TIME for the life of the object; ok() is false when the locale is not installed.
class DateLocale {
 public:
  explicit DateLocale(const char* name) : saved_(std::setlocale(LC_TIME, nullptr)) {
    ok_ = std::setlocale(LC_TIME, name) != nullptr;
  }
  ~DateLocale() { std::setlocale(LC_TIME, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

constexpr std::time_t kSaturdayMorning = 1797676500;  // 2026-12-19 10:35 UTC

}  // namespace

TEST(TodayDate, LongDateAndShortTimeOfTheLocale) {
  struct Case {
    const char* locale;
    const char* date;
    const char* time;
    const char* weekday;
  } cases[] = {
      {"C", "December 19, 2026", "10:35 AM", "Saturday"},
      {"de_DE.UTF-8", "19. Dezember 2026", "10:35", "Samstag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    DateLocale locale(c.locale);
    if (!locale.ok()) {
      std::printf("skipped: the %s locale is not installed (run ./setup.sh)\n", c.locale);
      continue;
    }
    const std::string text = LongDateShortTime(kSaturdayMorning, "UTC");
    EXPECT_NE(text.find(c.date), std::string::npos) << text;
    EXPECT_NE(text.find(c.time), std::string::npos) << text;
    EXPECT_EQ(text.find(c.weekday), std::string::npos) << text;
    EXPECT_EQ(text.find(":00"), std::string::npos) << "no seconds: " << text;
  }
  DateLocale german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed (run ./setup.sh)";
  // Now, in the local time zone: the same text unless the minute turned in between.
  std::string today = TodayDate(), now = LongDateShortTime(std::time(nullptr));
  if (today != now) today = TodayDate();
  EXPECT_EQ(today, now);
}
