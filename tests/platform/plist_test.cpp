/*
 * Checks property list values in memory, as XML text and as files. One nested sample is written
 * and read back, a stored file is read field by field through the typed getters, and malformed
 * input must give no value. The last test repeats a round trip under a decimal-comma locale.
 */
#include <clocale>

#include "platform/plist.h"
#include "tests/support/testsupport.h"

namespace {

// Builds a value that is hard to write faithfully: markup characters that need escaping, an
// integer beyond 32 bits, a fraction with no finite decimal form, and empty strings, arrays and
// dictionaries.
PValue NestedSample() {
  PValue root = PValue::Dict();
  root.set("name", PValue::String("Ethyl <acetate> & \"co\""));
  root.set("count", PValue::Integer(-42));
  root.set("big", PValue::Integer(int64_t(1) << 40));
  root.set("ratio", PValue::Real(1.0 / 3.0));
  root.set("tiny", PValue::Real(-1.25e-30));
  root.set("on", PValue::Boolean(true));
  root.set("off", PValue::Boolean(false));
  root.set("bytes", PValue::Data({0, 1, 2, 255, 128}));
  root.set("when", PValue::Date(820000000));
  PValue list = PValue::Array();
  PValue inner = PValue::Dict();
  inner.set("ppm", PValue::Array());
  // find gives access to the array stored inside inner, so append changes it in place. This has to
  // happen before inner is moved into the list.
  inner.find("ppm")->append(PValue::Real(7.26));
  inner.find("ppm")->append(PValue::Integer(0));
  list.append(std::move(inner));
  list.append(PValue::Array());
  list.append(PValue::String(""));
  root.set("list", std::move(list));
  root.set("empty dict", PValue::Dict());
  return root;
}

}  // namespace

TEST(Plist, NestedValueRoundTripsThroughXML) {
  PValue original = NestedSample();
  std::string xml = PlistToXML(original);
  auto back = PlistFromXML(xml);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);
  // Keys keep their order, and writing again gives the same text.
  EXPECT_EQ(back->items().front().first, "name");
  // Compares text as well as values, so a change in key order or number formatting between two
  // writes shows up.
  EXPECT_EQ(PlistToXML(*back), xml);
}

TEST(Plist, ReadsApplesOwnLayoutFieldByField) {
  auto v = ReadPlistFile(TestDataDir() + "/platform/apple_layout.plist");
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->isDict());
  EXPECT_EQ(*v->stringFor("! write with version"), "3.1");
  EXPECT_NEAR(*v->realFor("carrier (MHz)"), 500.13, 1e-12);
  EXPECT_EQ(*v->integerFor("no. of points"), 32768);
  EXPECT_EQ(*v->integerFor("big"), -9000000000LL);
  // An integer reads as a real and a real as an integer (truncated toward zero).
  EXPECT_EQ(*v->realFor("lowest ppm value"), -2.0);
  EXPECT_EQ(*v->integerFor("carrier (MHz)"), 500);
  EXPECT_EQ(*v->boolFor("iPrintFrame"), true);
  EXPECT_EQ(*v->boolFor("iFixedSize"), false);
  // The getters convert between integer and real, but boolFor does not turn the number 32768 into
  // true.
  EXPECT_FALSE(v->boolFor("no. of points"));  // not a boolean
  EXPECT_EQ(*v->stringFor("title"), "Cyclosporin & friends <1H>");
  const PValue* phase = v->find("phase correction");
  ASSERT_TRUE(phase && phase->isArray());
  ASSERT_EQ(phase->size(), 2u);
  double p1 = 0;
  EXPECT_TRUE(phase->at(1).getReal(p1));
  EXPECT_EQ(p1, -0.25);
  // The array has two elements; an index past its end yields a none value instead of failing.
  EXPECT_TRUE(phase->at(7).isNone());
  const PValue& page = v->find("pages")->at(0);
  EXPECT_EQ(*page.integerFor("page width"), 842);
  EXPECT_EQ(page.find("colors")->size(), 3u);
  ASSERT_TRUE(v->find("raw")->data());
  EXPECT_EQ(*v->find("raw")->data(), (PValue::Bytes{0, 1, 2, 255}));
  double when = 0;
  EXPECT_TRUE(v->find("saved")->getDate(when));
  // 9132 days from 2001-01-01 to 2026-01-02 make 789004800 seconds, and 03:04:05 adds 11045.
  EXPECT_EQ(when, 789015845.0);  // 2026-01-02T03:04:05Z in seconds since 2001
  EXPECT_TRUE(v->find("empty")->isDict());
  EXPECT_EQ(v->find("empty")->size(), 0u);
}

TEST(Plist, NotAPropertyListGivesNone) {
  for (const char* text : {"", "hello", "<plist version=\"1.0\"><dict><key>a</key>", "\x00\x01\x02"})
    EXPECT_FALSE(PlistFromXML(text)) << text;
  EXPECT_FALSE(ReadPlistFile("/nonexistent/file.plist"));
}

TEST(Plist, RealsAreLocaleIndependent) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because the next setlocale call may overwrite the text old points to.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed (run ./setup.sh)";
  PValue v = PValue::Dict();
  v.set("x", PValue::Real(2.5));
  std::string xml = PlistToXML(v);
  auto back = PlistFromXML(xml);
  // The locale is restored before the checks, so an ASSERT that ends the test early cannot leave
  // the process with a decimal comma.
  std::setlocale(LC_ALL, saved.c_str());
  // The round trip alone would also pass if writer and reader both used a comma, so the text
  // itself is searched for the point.
  EXPECT_NE(xml.find("2.5"), std::string::npos) << xml;
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->realFor("x"), 2.5);
}
