/*
 * Places the front document windows on the screen and links them. Rectangles are worked out with y
 * up and turned into Qt's y down only where a widget is read or moved. Tile takes the front
 * document and one other from gDocuments, while linking and unlinking go through the delegate
 * hooks, skipped when not installed. InstallTilingHooks makes these functions reachable from the
 * document core and the shell.
 */
#include "shell/tiling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "shell/delegatehooks.h"
#include "shell/palette.h"
#include "shell/palettegeometry.h"
#include "shell/shellwindow.h"
#include "shell/wrapperhooks.h"

namespace {

double ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 768;
}

QWidget* WidgetOf(NMRdocument* doc) {
  auto* w = doc ? dynamic_cast<ShellWindow*>(doc->window) : nullptr;
  return w ? w->widget() : nullptr;
}

}  // namespace

PageRect ScreenRectFromQt(int x, int y, int width, int height) {
  // On a screen 1000 high, y 100 with height 300 ends at 400 in Qt, so the bottom edge lies at
  // 1000 - 400 = 600.
  return {double(x), ScreenHeight() - (y + height), double(width), double(height)};
}

void QtRectFromScreen(const PageRect& r, int& x, int& y, int& width, int& height) {
  x = int(std::lround(r.x));
  width = int(std::lround(r.width));
  height = int(std::lround(r.height));
  // The inverse of the conversion above: 1000 - 600 - 300 gives y 100 again.
  y = int(std::lround(ScreenHeight() - r.y - r.height));
}

PageRect AvailableSpace(bool besidePalette) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect g = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const PageRect space = ScreenRectFromQt(g.x(), g.y(), g.width(), g.height());
  QWidget* palette = ThePalette();
  if (!besidePalette || !palette || !palette->isVisible()) return space;
  const QRect f = palette->frameGeometry();
  return SubtractPalette(space, ScreenRectFromQt(f.x(), f.y(), f.width(), f.height()));
}

void TileFreeWindow(NMRdocument& doc, const PageRect& frame) {
  QWidget* w = WidgetOf(&doc);
  if (!w) return;
  doc.flags |= kDocFreeSize;
  AdjustWindow(doc);
  int x, y, width, height;
  QtRectFromScreen(frame, x, y, width, height);
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  // The frame includes the borders but setGeometry takes the inside. With a title bar of 30 and no
  // other border, the inside starts 30 lower and is 30 less high.
  w->setGeometry(x + inner.x() - outer.x(), y + inner.y() - outer.y(), width - (outer.width() - inner.width()),
                 height - (outer.height() - inner.height()));
  Refresh(doc, 3);
}

void Tile(int a) {
  NMRdocument* front = gFrontDocument;
  if (!front) return;
  std::pair<PageRect, PageRect> rects;
  if (a != 2) {
    rects = TileRects(AvailableSpace(true), a);
    TileFreeWindow(*front, rects.first);
  }
  // A lone document has already been moved into the first rectangle; there is just nothing to link
  // it with.
  if (gDocuments.size() < 2) return;
  NMRdocument* second = gDocuments[0] == front ? gDocuments[1] : gDocuments[0];
  if (a != 2) TileFreeWindow(*second, rects.second);
  if (TheDelegateHooks().fallInLove) TheDelegateHooks().fallInLove(*front, *second);
  if (a == 2) {
    // Linking alone moves no window; mode 4 shows a disc on each page once, so it must be set
    // before the refreshes.
    front->overlayMode = second->overlayMode = 4;
    Refresh(*front, 2);
    Refresh(*second, 2);
  }
}

void Synchronize(int tag) {
  const int mode = (tag == 0 || tag == 904) ? 2 : 1;
  const DelegateHooks& h = TheDelegateHooks();
  // Only a link in the same mode is undone; otherwise celebrate is called with the wanted mode.
  if (h.married && h.married(mode)) {
    if (h.divorce) h.divorce();
  } else if (h.celebrate) {
    h.celebrate(mode);
  }
}

void TileAndSynch() {
  if (gDocuments.size() < 2) return;
  Tile(0);
  Synchronize(0);
}

void NextDocument(bool forward) {
  if (gDocuments.size() < 2) return;
  // With two documents both directions reach the same one, since the second is also the last.
  NMRdocument* next = forward ? gDocuments[1] : gDocuments.back();
  if (auto* w = dynamic_cast<ShellWindow*>(next->window)) w->showNow();
}

void InstallTilingHooks() {
  InputHooks& in = TheInputHooks();
  in.nextDocument = [](bool forward) { NextDocument(forward); };
  in.tileAndSynch = [](NMRdocument&) { TileAndSynch(); };
  in.availableSpace = [](const PageRect&) { return AvailableSpace(true); };
  // Unlike the document core's hook above, this one answers in Qt coordinates, as x, y, width and
  // height.
  ShellHooks().availableSpace = [] {
    int x, y, w, h;
    QtRectFromScreen(AvailableSpace(true), x, y, w, h);
    return std::vector<int>{x, y, w, h};
  };
}
