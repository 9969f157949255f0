// The page set-up of a document: our encoding, foreign data kept byte for byte, bad data giving
// defaults, and the shared set-up in the user defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/nmrdocument.h"
#include "platform/userdefaults.h"
#include "shell/printinfo.h"

namespace {

// Checks that a page set-up survives being turned into bytes and back, then follows it between
// documents and the user defaults. The first three tests feed DecodePrintInfo with what
// EncodePrintInfo wrote or with hand-made bytes, and compare the resulting fields. The last test
// takes a document from no set-up through sharing to a restore, so its steps build on each other
// and must keep their order.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The key placed before the body marks the dictionary as ours. With it a bad value falls back to a
// default, while a well-formed property list without it is held as foreign data. The body goes in
// as raw XML, so a case can hold wrong types.
std::string Dict(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>Vosk print info</key><integer>1</integer>" + body + "</dict></plist>";
}

TEST(WrapperPrintInfo, RoundTripKeepsEveryField) {
  PrintInfo info;
  info.paper = "Letter";
  info.paperWidth = 612;
  info.paperHeight = 792;
  info.orientation = 1;
  info.margins[0] = 30;
  info.margins[1] = 40.5;
  info.margins[2] = 20;
  info.margins[3] = 10;
  // Quotes and angle brackets have a meaning in XML, so this name comes back whole only if it is
  // escaped on writing and unescaped on reading.
  info.printer = "Lab \"B\" <laser>";
  PrintInfo back = DecodePrintInfo(EncodePrintInfo(info));
  EXPECT_FALSE(back.foreign);
  EXPECT_EQ(back.paper, "Letter");
  EXPECT_EQ(back.paperWidth, 612);
  EXPECT_EQ(back.paperHeight, 792);
  EXPECT_EQ(back.orientation, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.margins[i], info.margins[i]) << i;
  EXPECT_EQ(back.printer, info.printer);
  // Comparing the encoded bytes also covers any written field that the checks above don't name.
  EXPECT_EQ(EncodePrintInfo(back), EncodePrintInfo(info));
}

TEST(WrapperPrintInfo, ForeignOrGarbledDataIsKeptWithTheDefaultPage) {
  const PrintInfo defaults;
  const std::vector<std::vector<uint8_t>> blobs = {
      {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0, 1, 0xFF, 0x80},                    // a binary archive
      Bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>$archiver</key>"
            "<string>NSKeyedArchiver</string></dict></plist>"),                       // another program's
      Bytes("<plist><dict><key>Vosk print"),                                         // cut short
      {},
  };
  for (const auto& blob : blobs) {
    PrintInfo info = DecodePrintInfo(blob);
    // Tests that foreign data is present, not that it has bytes: the empty blob must count as
    // foreign too. It has to hold before the dereference below.
    ASSERT_TRUE(info.foreign);
    EXPECT_EQ(*info.foreign, blob);
    EXPECT_EQ(info.paperWidth, defaults.paperWidth);
    EXPECT_EQ(EncodePrintInfo(info), blob);
  }
}

TEST(WrapperPrintInfo, AbsurdValuesFallBackToDefaults) {
  const PrintInfo defaults;
  struct Case {
    const char* body;
    double width, left, top;
  };
  // Margins run left, top, right, bottom, and fall back as a group. In the third case 500 + 200 =
  // 700 exceeds the default width of 595, so the top margin of 1 is dropped as well, though it
  // would fit. The last case is valid and shows that good margins are kept.
  const Case cases[] = {
      {"<key>paper</key><string>X</string><key>paper width</key><real>-5</real><key>paper height</key><real>800</real>",
       defaults.paperWidth, defaults.margins[0], defaults.margins[1]},
      {"<key>paper</key><string>X</string><key>paper width</key><real>1e30</real><key>paper height</key><real>800</real>",
       defaults.paperWidth, defaults.margins[0], defaults.margins[1]},
      {"<key>margins</key><array><real>500</real><real>1</real><real>200</real><real>1</real></array>",
       defaults.paperWidth, defaults.margins[0], defaults.margins[1]},
      {"<key>margins</key><array><real>-1</real><real>1</real><real>2</real><real>1</real></array>",
       defaults.paperWidth, defaults.margins[0], defaults.margins[1]},
      {"<key>margins</key><array><string>a</string><real>1</real><real>2</real><real>1</real></array>",
       defaults.paperWidth, defaults.margins[0], defaults.margins[1]},
      {"<key>margins</key><array><real>10</real><real>12</real><real>14</real><real>16</real></array>",
       defaults.paperWidth, 10, 12},
  };
  for (const Case& c : cases) {
    PrintInfo info = DecodePrintInfo(Bytes(Dict(c.body)));
    SCOPED_TRACE(c.body);
    EXPECT_FALSE(info.foreign);
    EXPECT_EQ(info.paperWidth, c.width);
    EXPECT_EQ(info.margins[0], c.left);
    EXPECT_EQ(info.margins[1], c.top);
  }
}

TEST(WrapperPrintInfo, DocumentSetUpAndAdjustedPageRect) {
  NMRdocument doc;
  // Must run before EnsurePrintInfo: a document without a set-up has a page of zero width and
  // nothing to store.
  EXPECT_EQ(GetAdjustedPageRect(doc).width, 0);
  EXPECT_FALSE(StorePrintInfo(doc));
  // A wrong-typed user default is ignored: the document gets the default set-up.
  StandardUserDefaults().setObject(kPrintInfoDefault, PValue::String("not data"));
  PrintInfo& info = EnsurePrintInfo(doc);
  EXPECT_EQ(info.paper, "A4");
  // The reference is to the document's own set-up, so this turns the page that GetAdjustedPageRect
  // measures next.
  info.orientation = 1;
  PageSize page = GetAdjustedPageRect(doc);
  // Orientation 1 swaps the sides of A4, 595 by 842, and the margins then take 36 off each: 806 by
  // 559.
  EXPECT_EQ(page.width, 842 - 36);
  EXPECT_EQ(page.height, 595 - 36);
  // OK in the page-layout sheet: shared and stored; a new document copies it.
  KeepAsSharedPrintInfo(doc);
  const PValue* stored = StandardUserDefaults().objectForKey(kPrintInfoDefault);
  ASSERT_TRUE(stored && stored->data());
  EXPECT_EQ(DecodePrintInfo(*stored->data()).orientation, 1);
  NMRdocument other;
  EXPECT_EQ(EnsurePrintInfo(other).orientation, 1);
  // Restoring saved data replaces the document's set-up only.
  RestorePrintInfo(&other, EncodePrintInfo(PrintInfo{}));
  // This document had copied orientation 1; the restore brings it to 0 while the shared set-up
  // stays at 1.
  EXPECT_EQ(DocumentPrintInfo(other)->orientation, 0);
  EXPECT_EQ(SharedPrintInfo().orientation, 1);
  // The user defaults outlive this test, so the stored set-up is taken out before others in the
  // process can read it.
  StandardUserDefaults().removeObject(kPrintInfoDefault);
}

}  // namespace
