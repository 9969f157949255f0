// Pasteboard items through QMimeData: the clipboard and drags, ours and other programs'.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <memory>

#include "platform/qt/qtmimedata.h"
#include "platform/qt/qtpasteboard.h"
#include "tests/support/testsupport.h"

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

const char* const kFlavours[] = {"net.vosk.page", "net.vosk.regions", "net.vosk.arrow", "net.vosk.mol",
                                 "com.adobe.pdf", "public.png",       "public.tiff",    "public.jpeg",
                                 kUTF16PlainText, kUTF8PlainText,     kMacPlainText,    "chemical/x-cdx",
                                 "public.file-url"};

TEST(QtMimeData, EveryFlavourRoundTripsThroughTheClipboard) {
  EnsureApp();
  InstallPasteboard(std::make_unique<QtPasteboard>());
  Pasteboard* pb = GetPasteboard();
  ASSERT_EQ(pb->clear(), 0);
  for (const char* f : kFlavours) {
    const Bytes data = std::string(f) == "public.file-url" ? B("file:///tmp/a%20b/fid") : B(std::string("data of ") + f);
    ASSERT_EQ(pb->put(0x100, f, data, false), 0);
  }
  pb->put(0x100, "net.vosk.label", B("token"), true);
  pb->put(1, "com.adobe.pdf", B("%PDF page"), false);

  // What another process reads from the clipboard: every flavour but the sender-only one.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  const auto items = ItemsFromMimeData(*mime);
  ASSERT_EQ(items.size(), 2u);
  const PasteboardItem* notes = items[0].id == 0x100 ? &items[0] : &items[1];
  for (const char* f : kFlavours) {
    SCOPED_TRACE(f);
    ASSERT_NE(notes->find(f), nullptr);
    EXPECT_EQ(notes->find(f)->data, pb->items()[0].find(f)->data);
  }
  EXPECT_EQ(notes->find("net.vosk.label"), nullptr);
  // Standard types for other programs.
  EXPECT_EQ(mime->data("chemical/x-cdx").toStdString(), "data of chemical/x-cdx");
  EXPECT_TRUE(mime->hasFormat("image/png"));
  EXPECT_EQ(mime->urls().value(0).toLocalFile().toStdString(), "/tmp/a b/fid");
  EXPECT_TRUE(mime->hasText());
  // This process still sees its own items, the record token included.
  EXPECT_NE(pb->items()[0].find("net.vosk.label"), nullptr);
  InstallPasteboard(nullptr);
}

TEST(QtMimeData, DragsKeepTheTokenAndForeignDropsBecomeItems) {
  EnsureApp();
  MemoryPasteboard& drag = DragPasteboard();
  drag.clear();
  drag.put(0x100, "public.png", B("png"), false);
  drag.put(0x100, "net.vosk.label", B("token"), true);
  std::unique_ptr<QMimeData> mime(MimeDataFromItems(drag.items(), true));
  auto dropped = DropPasteboard(*mime);
  ASSERT_EQ(dropped->items().size(), 1u);
  EXPECT_EQ(dropped->items()[0].find("net.vosk.label")->data, B("token"));

  // 8-bit Mac text reaches other programs as the characters it means.
  std::unique_ptr<QMimeData> text(MimeDataFromItems({PasteboardItem{1, {{kMacPlainText, Bytes{'2', '5', 0xA1}, false}}}}, false));
  EXPECT_EQ(text->text(), QString::fromUtf8("25\u00b0"));

  // Another program's drop: each URL an item, then its pictures and text.
  QMimeData foreign;
  foreign.setUrls({QUrl::fromLocalFile("/data/1"), QUrl("https://example.org/x")});
  foreign.setData("chemical/x-cdx", "cdx");
  foreign.setText("hello");
  const auto items = ItemsFromMimeData(foreign);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].find("public.file-url")->data, B("file:///data/1"));
  EXPECT_EQ(items[1].find("public.file-url")->data, B("https://example.org/x"));
  EXPECT_EQ(items[2].find("chemical/x-cdx")->data, B("cdx"));
  EXPECT_EQ(items[2].find(kUTF8PlainText)->data, B("hello"));

  // Files dragged from a file manager: the text that only names them is no text of its own.
  for (const QString& names : {QString(), QString("/data/1\n/data/a b\n"), QString("file:///data/1")}) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/data/1"), QUrl::fromLocalFile("/data/a b")});
    if (!names.isEmpty()) files.setText(names);
    EXPECT_EQ(ItemsFromMimeData(files).size(), 2u) << names.toStdString();
  }
}

}  // namespace
