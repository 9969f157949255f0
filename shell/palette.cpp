#include "shell/palette.h"

#include <QAbstractEventDispatcher>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "platform/services.h"
#include "platform/userdefaults.h"
#include "shell/palettegeometry.h"
#include "shell/tags.h"
#include "shell/wrapper.h"
#include "shell/wrappertags.h"

namespace {

// The tools first (850 arrow to 861 cross-hair), then the processing of a spectrum.
const std::vector<int> kTags = {850, 851, 852, 853, 854, 855, 856, 857, 858, 859, 860, 861,
                                601, 602, 608, 609, 612, 611, 501};

// A button's face: the tool's cursor image when it has one, else a short title; the menu item's
// title is its tooltip.
struct Face {
  int tag;
  const char* image;  // in the "cursors" resource folder
  const char* title;
};
const Face kFaces[] = {
    {850, "", "\u2196"},          {851, "zoom.png", "Zoom"},      {852, "scissors.png", "Cut"},
    {853, "monitor.png", "Mon"},   {854, "flag.png", "Peak"},      {855, "", "\u2194"},
    {856, "integral.png", "\u222B"}, {857, "truck.png", "Move"},  {858, "bracket.png", "["},
    {859, "colorarrow.png", "\u2197"}, {860, "writer.png", "T"},  {861, "crosshair.png", "+"},
    {601, "", "FT"},               {602, "", "FT\u2026"},         {608, "", "Phase"},
    {609, "", "\u00B1"},          {612, "", "Base"},              {611, "", "Base\u2026"},
    {501, "", "Full"},
};

void Dress(QToolButton* b, int tag) {
  const MenuTag* m = FindMenuTag(tag);
  b->setToolTip(m ? QString::fromUtf8(m->title) : QString::number(tag));
  for (const Face& f : kFaces) {
    if (f.tag != tag) continue;
    b->setText(QString::fromUtf8(f.title));
    if (*f.image) {
      QIcon icon(QString::fromStdString(ResourceFolder() + "/cursors/" + f.image));
      if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return;
      }
    }
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return;
  }
}

bool gWanted = false;  // shown by the user, not put away since

double ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 768;
}

class Palette : public QWidget {
 public:
  Palette() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Tools");
    setAttribute(Qt::WA_DeleteOnClose);
    const bool horizontal = global && global->has(kPrefDashboardHorizontal);
    auto* box = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    box->setSpacing(2);
    box->setContentsMargins(4, 4, 4, 4);
    for (int tag : kTags) {
      auto* b = new QToolButton(this);
      Dress(b, tag);
      b->setIconSize(QSize(20, 20));
      b->setMinimumSize(30, 30);
      b->setEnabled(false);
      SetTag(b, tag);
      connect(b, &QToolButton::clicked, this, [tag] {
        auto* w = gFrontDocument ? dynamic_cast<Wrapper*>(gFrontDocument->window) : nullptr;
        if (w) w->trigger(tag, true);
      });
      box->addWidget(b);
    }
    setFixedSize(sizeHint());
    // windowDidUpdate: once per pass of the event loop, before it waits.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { UpdatePaletteButtons(); });
  }

  // The corner from the defaults: its top edge (y up) and left edge, kept on the screen.
  void place() {
    const PaletteCorner c = ReadPaletteCorner(StandardUserDefaults());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = frameGeometry().size();
    const int x = std::clamp(int(c.left), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width()));
    const int y = std::clamp(int(ScreenHeight() - c.top), avail.top(),
                             std::max(avail.top(), avail.bottom() + 1 - size.height()));
    move(x, y);
  }

  // windowShouldClose: the corner is recorded.
  void recordCorner() const {
    const QRect f = frameGeometry();
    WritePaletteCorner(StandardUserDefaults(), {ScreenHeight() - f.top(), double(f.left())});
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    recordCorner();
    // The close box: the user put the palette away. Any other close (quitting closes every
    // window) leaves it wanted at the next launch.
    if (event->spontaneous()) gWanted = false;
    QWidget::closeEvent(event);
  }
};

QPointer<Palette> gPalette;

}  // namespace

const std::vector<int>& PaletteTags() { return kTags; }

QWidget* ThePalette() { return gPalette.data(); }

bool PaletteShown() { return gWanted; }

void TogglePalette() {
  if (gPalette) {
    Palette* p = gPalette;
    gPalette = nullptr;
    gWanted = false;
    p->close();  // records the corner
    return;
  }
  gWanted = true;
  gPalette = new Palette;
  gPalette->place();
  gPalette->show();
  UpdatePaletteButtons();
}

void UpdatePaletteButtons() {
  if (!gPalette) return;
  NMRdocument* doc = gFrontDocument;
  const Spectrum* s = doc && !(doc->flags & kDocDisposed) ? doc->spectrum.get() : nullptr;
  for (QToolButton* b : gPalette->findChildren<QToolButton*>()) b->setEnabled(PaletteButtonEnabled(TagOf(b), s));
}
