/*
 * Checks that number formatting and parsing use a decimal point whatever the C locale says, and
 * how much of a text the parsers accept. The first test switches the whole process to a
 * decimal-comma locale through a scope guard. The second runs fixed tokens through the whole-token
 * and prefix parsers.
 */
#include <clocale>
#include <cmath>

#include "platform/numtext.h"
#include "tests/support/testsupport.h"

namespace {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

}  // namespace

TEST(NumText, RoundTripUnderDecimalCommaLocale) {
  DecimalCommaLocale de;
  if (!de.ok()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed (run ./setup.sh)";
  char raw[32];
  std::snprintf(raw, sizeof raw, "%.2f", 1.5);
  ASSERT_STREQ(raw, "1,50") << "the locale should really use a decimal comma";

  for (double v : {0.0, 1.5, -7.26, 1e-7, 123456.789, -0.000125}) {
    std::string text = FormatC("%.6g", v);
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    auto back = ParseDouble(text);
    ASSERT_TRUE(back) << text;
    // Six significant digits turn 123456.789 into 123457, off by 0.211 where about 1.23 is
    // allowed. The small constant covers v = 0.
    EXPECT_NEAR(*back, v, std::fabs(v) * 1e-5 + 1e-12);
    EXPECT_EQ(ParseDouble(ShortestDouble(v)), v);
  }
  EXPECT_EQ(FormatC("%0.3f; %0.3f", 7.2612, -0.5), "7.261; -0.500");
}

TEST(NumText, ParsesWholeTokensAndPrefixes) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"2.5", true, 2.5},  {"  -3e2 ", true, -300}, {"+4", true, 4}, {"1,5", false, 0},
      {"", false, 0},      {"abc", false, 0},      {"1.5x", false, 0}, {"inf", true, INFINITY},
  };
  for (const auto& c : cases) {
    auto v = ParseDouble(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (c.ok && v) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
  double d = 0;
  // The prefix parsers return the number of characters used, 0 when no number starts the text.
  EXPECT_EQ(ParseDoublePrefix("12.5ppm", d), 4u);
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(ParseDoublePrefix("ppm", d), 0u);
  EXPECT_EQ(ParseDoublePrefix("1e999", d), 5u);
  EXPECT_TRUE(std::isinf(d));
  int64_t i = 0;
  // The leading space counts: one space and five digits make 6, and the comma ends the number.
  EXPECT_EQ(ParseIntegerPrefix(" 65536,", i), 6u);
  EXPECT_EQ(i, 65536);
  // Twenty nines exceed the 64-bit range, so there is no value rather than a clamped one.
  EXPECT_FALSE(ParseInteger("99999999999999999999"));
  EXPECT_EQ(ParseInteger("-12"), -12);
}
