// The Qt implementations, offscreen.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/pasteboard.h"
#include "platform/qt/qtpasteboard.h"
#include "platform/qt/qtservices.h"
#include "tests/support/testsupport.h"

namespace {

// Creates the application on first use and returns the same one afterwards. argc and argv are
// static because QApplication refers to them for as long as it lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace

TEST(QtPlatform, ClipboardRoundTripOffscreen) {
  App();
  InstallPasteboard(std::make_unique<QtPasteboard>());
  ASSERT_EQ(CopyThisText("δ 7.26 ppm\n", kUTF8PlainText, 1), 0);
  // Other programs see plain text...
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "δ 7.26 ppm\n");
  EXPECT_EQ(TextFromClipboard(), "δ 7.26 ppm\n");

  // ...and text put by another program comes back as our plain text.
  QGuiApplication::clipboard()->setText("from elsewhere");
  // The text was set through Qt directly, bypassing the pasteboard object, so reading must look at
  // the system clipboard and not just at what was last put.
  EXPECT_EQ(TextFromClipboard(), "from elsewhere");

  // Typed items, with a sender-only flavour kept inside the process.
  Pasteboard* pb = GetPasteboard();
  pb->clear();
  // Both puts use id 2, so they become two flavours of one item. The last argument marks a flavour
  // as sender-only: true for the label, which is then missing from the clipboard's formats, false
  // for the page, which appears there under a name made from id and flavour.
  pb->put(2, "net.vosk.page", Bytes{'<', 'p', '>'}, false);
  pb->put(2, "net.vosk.label", Bytes{1, 2, 3}, true);
  auto items = pb->items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 2u);
  ASSERT_TRUE(items[0].find("net.vosk.label"));
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-vosk.2.net.vosk.label"));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-vosk.2.net.vosk.page"));

  // An image alone gives no text.
  auto* mime = new QMimeData;
  mime->setData("image/png", QByteArray("\x89PNG", 4));
  // The clipboard takes ownership of the mime object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_FALSE(TextFromClipboard());
  // Uninstalls the pasteboard so that later tests do not go on using this one.
  InstallPasteboard(nullptr);
}

TEST(QtPlatform, CursorCodes) {
  App();
  QtServiceBackend qt;
  struct Case {
    int code;
    // Codes 1 and 30 give bitmap cursors, while the code 999 falls back to the arrow.
    Qt::CursorShape shape;
  } cases[] = {{0, Qt::ArrowCursor},        {12, Qt::ArrowCursor},       {5, Qt::PointingHandCursor},
               {104, Qt::IBeamCursor},      {108, Qt::ClosedHandCursor}, {118, Qt::ForbiddenCursor},
               {1, Qt::BitmapCursor},       {30, Qt::BitmapCursor},      {999, Qt::ArrowCursor}};
  for (const auto& c : cases) EXPECT_EQ(qt.cursorFor(c.code).shape(), c.shape) << c.code;
  QCursor zoom = qt.cursorFor(1);
  EXPECT_EQ(zoom.hotSpot(), QPoint(7, 7));
  // A special cursor is set as Qt's application-wide override. Going back to code 0 must remove
  // the override, not put an arrow on top of it.
  qt.setCursor(30);
  EXPECT_TRUE(QApplication::overrideCursor());
  qt.setCursor(0);
  EXPECT_FALSE(QApplication::overrideCursor());
}
