#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MacRoman, EveryByteRoundTrips) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const std::u16string text = MacRomanToUTF16(all.data(), all.size());
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(text[0x0D], u'\r');      // line ends stay carriage returns
  EXPECT_EQ(text[0x8E], u'\u00E9');  // é
  EXPECT_EQ(text[0xA5], u'\u2022');  // •
  EXPECT_EQ(text[0xDB], u'\u20AC');  // €
  EXPECT_EQ(text[0xF0], u'\uF8FF');  // the Apple logo, in the private-use area
  EXPECT_EQ(text[0xFF], u'\u02C7');  // ˇ
  const auto back = UTF16ToMacRoman(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
}

TEST(MacRoman, CharactersWithoutAByteFail) {
  EXPECT_FALSE(UTF16ToMacRoman(u"a\u2028b"));  // the line separator is the callers' business
  EXPECT_FALSE(UTF16ToMacRoman(u"\u4E2D"));
  EXPECT_EQ(MacRomanByte(u'\u00A4'), -1);  // the old currency sign gave its byte to the euro
  EXPECT_EQ(MacRomanByte(u'A'), 'A');
}

TEST(UTF8, ConversionsBothWays) {
  EXPECT_EQ(UTF8ToUTF16("caf\xC3\xA9"), u"caf\u00E9");
  EXPECT_EQ(UTF16ToUTF8(u"caf\u00E9 \u20AC"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(UTF16ToUTF8(UTF8ToUTF16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");  // a surrogate pair
  // Malformed input: a truncated sequence, a lone continuation byte, an overlong form, a lone
  // surrogate.
  EXPECT_EQ(UTF8ToUTF16("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(UTF8ToUTF16("\x80z"), u"\uFFFDz");
  EXPECT_EQ(UTF8ToUTF16("\xC0\xAF"), u"\uFFFD");
  EXPECT_EQ(UTF16ToUTF8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
