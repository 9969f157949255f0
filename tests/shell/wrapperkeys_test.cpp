// Keys and the scroll wheel as a person gives them: QTest key clicks and wheel events sent to the
// document view (the page surface) of a real document window, offscreen, checked on the
// document, on the redraw requests the window receives and on what the surface draws again.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <functional>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pageplist.h"
#include "document/tool.h"
#include "import/detect.h"
#include "platform/qt/pagesurface.h"
#include "shell/savequestion.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// A document window that keeps the redraw masks it is asked for.
class SpyWrapper : public Wrapper {
 public:
  using Wrapper::Wrapper;
  void redraw(int mask) override {
    masks.push_back(mask);
    Wrapper::redraw(mask);
  }
  std::vector<int> masks;
};

class WrapperKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    previous_ = Hooks();
    previousShell_ = ShellHooks();
    previousInput_ = InstallInputHooks({});
    InstallWrapperWindows();
    Hooks().createWindow = [](NMRdocument& d) {
      auto* w = new SpyWrapper(&d);
      return d.window == w;
    };
    previousPrefs_ = global;
    global = &prefs_;
    FactoryDefaults(false);
    global->flags &= ~uint32_t(kPrefAutoSaving | kPrefMightyMouseScrolls);
    tool_ = gTool;
    ready_ = true;
  }
  void TearDown() override {
    if (!ready_) return;
    for (QPointer<SpyWrapper>& w : windows_)
      if (w) {
        w->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
        w->QMainWindow::close();
      }
    EndOfEvent();
    services->runPosted();
    gTool = tool_;
    global = previousPrefs_;
    InstallInputHooks(std::move(previousInput_));
    InstallWrapperHooks(std::move(previousShell_));
    InstallDocumentHooks(previous_);
  }
  // A copy of a shared data set in its window; null when it is absent.
  SpyWrapper* open(const std::string& relative) {
    if (!SharedDataExists(relative)) return nullptr;
    const fs::path copy = fs::path(dir_.path()) / fs::path(relative).parent_path().filename();
    fs::copy(SharedDataPath(relative), copy, fs::copy_options::recursive);
    fs::remove(copy / "plist.vosk");
    Dossier dossier;
    dossier.file = dossier.path = copy.string();
    FillDossier(dossier);
    std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
    return fid ? adopt(NewNMRdocument(std::move(fid), true)) : nullptr;
  }
  SpyWrapper* adopt(std::unique_ptr<NMRdocument> doc) {
    if (!doc) return nullptr;
    auto* w = dynamic_cast<SpyWrapper*>(doc->window);
    if (!w) return nullptr;
    w->adopt(std::move(doc));
    w->resize(800, 600);
    w->show();
    EndOfEvent();
    w->centralWidget()->grab();  // the first drawing settles the automatic threshold
    masksOf(*w);
    w->centralWidget()->repaint();  // and what it asked for is drawn
    windows_.emplace_back(w);
    return w;
  }
  std::vector<int> masksOf(SpyWrapper& w) {
    services->runPosted();
    std::vector<int> m = std::move(w.masks);
    w.masks.clear();
    return m;
  }
  // The widget position of a page point (the view is y up, scaled by the zoom).
  static QPointF At(Wrapper& w, PagePoint page) {
    const double z = w.doc()->zoom > 0 ? w.doc()->zoom : 1;
    return {page.x * z, w.centralWidget()->height() - page.y * z};
  }
  static void Wheel(Wrapper& w, PagePoint page, int notches, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF at = At(w, page);
    QWheelEvent e(at, w.centralWidget()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.centralWidget(), &e);
  }

  ScopedRecordingServices services;

 private:
  TempDir dir_;
  DocumentHooks previous_;
  WrapperHooks previousShell_;
  InputHooks previousInput_;
  Preferences prefs_;
  Preferences* previousPrefs_ = nullptr;
  int tool_ = 0;
  bool ready_ = false;
  std::vector<QPointer<SpyWrapper>> windows_;
};

struct Key {
  Qt::Key key;
  char text;  // 0: a key without text
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

void Click(QWidget* view, const Key& k) {
  if (k.text)
    QTest::keyClick(view, k.text, k.mods);
  else
    QTest::keyClick(view, k.key, k.mods);
}

}  // namespace

TEST_F(WrapperKeys, KeyTableOnAProtonSpectrum) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  SpyWrapper* w = open("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(w);
  NMRdocument& doc = *w->doc();
  ASSERT_EQ(doc.spectrum->level, 0);
  QWidget* view = w->centralWidget();
  Layout& L = doc.page->layouts.front();
  gTool = 0;
  const uint32_t mode0 = L.mode;
  const float t0 = L.threshold;
  ASSERT_GT(t0, 0);
  struct Row {
    const char* what;
    Key key;
    std::function<bool()> check;
    std::vector<int> masks;
  };
  const Row rows[] = {
      {"tab", {Qt::Key_Tab, 0}, [] { return gTool == 1; }, {2}},
      {"back-tab", {Qt::Key_Backtab, 0, Qt::ShiftModifier}, [] { return gTool == 0; }, {2}},
      {"back-tab wraps", {Qt::Key_Backtab, 0, Qt::ShiftModifier}, [] { return gTool == 10; }, {2}},
      {"escape", {Qt::Key_Escape, 0}, [] { return gTool == 0; }, {3}},
      {"grid", {Qt::Key_G, 'g'}, [&] { return (L.mode ^ mode0) == kModeGrid; }, {5}},
      {"grid off", {Qt::Key_G, 'g'}, [&] { return L.mode == mode0; }, {5}},
      {"larger", {Qt::Key_Plus, '+'}, [&] { return L.threshold == t0 / 2; }, {7}},
      {"back", {Qt::Key_Minus, '-'}, [&] { return L.threshold == t0; }, {7}},
      {"larger by 5", {Qt::Key_Plus, '+', Qt::ShiftModifier},
       [&] { return L.threshold == float(double(t0) / 5); }, {7}},
      {"back by 5", {Qt::Key_Minus, '-', Qt::ShiftModifier}, [&] { return L.threshold == t0; }, {7}},
      {"points", {Qt::Key_N, 'n'}, [&] { return doc.page->scaleUnit == 0; }, {7}},
      {"points again", {Qt::Key_N, 'n'}, [&] { return doc.page->scaleUnit == 0; }, {4}},
      {"ppm", {Qt::Key_P, 'p'}, [&] { return doc.page->scaleUnit == 2; }, {7}},
      {"unknown", {Qt::Key_F5, 0}, [] { return true; }, {}},
  };
  // The page surface draws the page again only for a page redraw; the overlay and the monitor
  // leave its image alone.
  auto* surface = dynamic_cast<PageSurface*>(view);
  ASSERT_TRUE(surface);
  for (const Row& r : rows) {
    const int renders = surface->pageRenders();
    Click(view, r.key);
    EXPECT_TRUE(r.check()) << r.what;
    EXPECT_EQ(masksOf(*w), r.masks) << r.what;
    surface->repaint();
    const bool page = !r.masks.empty() && (r.masks[0] & 1);
    EXPECT_EQ(surface->pageRenders() - renders, page ? 1 : 0) << r.what;
  }
  // With command held (Ctrl) nothing changes: the key is the menus'.
  const PValue page = PageToProperty(*doc.page);
  for (char c : {'o', 'g', 'k', '+'}) Click(view, {Qt::Key_unknown, c, Qt::ControlModifier});
  Click(view, {Qt::Key_Tab, 0, Qt::ControlModifier});
  EXPECT_EQ(PageToProperty(*doc.page), page);
  EXPECT_EQ(gTool, 0);
  EXPECT_TRUE(masksOf(*w).empty());
  // At 127 positive levels "o" adds none.
  L.ContourLev[0] = 127;
  Click(view, {Qt::Key_O, 'o'});
  EXPECT_EQ(L.ContourLev[0], 127);
}

TEST_F(WrapperKeys, ArrowsMoveSelectedNotesOrTheSpectrum) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  SpyWrapper* w = open("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(w);
  NMRdocument& doc = *w->doc();
  QWidget* view = w->centralWidget();
  Note* n = CreateSquare({5.0, 0.0}, doc.notes);
  ASSERT_TRUE(n);
  doc.page->layouts.front().mode |= kModeLabels;
  n->rect = {200, 200, 240, 260};
  n->flags |= kNoteSelected;
  doc.selectionState = 2;
  const std::vector<float> x = doc.page->layouts.front().X.values;
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int dx, dy;
  } cases[] = {{Qt::Key_Left, Qt::NoModifier, -9, 0}, {Qt::Key_Down, Qt::MetaModifier, 0, 1},
               {Qt::Key_Up, Qt::ShiftModifier, 0, -100}, {Qt::Key_Right, Qt::AltModifier, 1, 0}};
  for (const Case& c : cases) {
    const NoteRect r = n->rect;
    QTest::keyClick(view, c.key, c.mods);
    EXPECT_EQ(n->rect.left - r.left, c.dx) << c.key;
    EXPECT_EQ(n->rect.top - r.top, c.dy) << c.key;
    EXPECT_EQ(masksOf(*w), std::vector<int>{3}) << c.key;
  }
  EXPECT_EQ(doc.page->layouts.front().X.values, x);
  // No note selected: the arrows pan the spectrum (left shows higher ppm).
  doc.selectionState = 0;
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_GT(doc.page->layouts.front().X.values[0], x[0]);
  // Delete with selected notes shown clears them (kept for undo until purged).
  doc.selectionState = 2;
  masksOf(*w);
  QTest::keyClick(view, Qt::Key_Backspace);
  EXPECT_TRUE(n->flags & kNoteCut);
  EXPECT_EQ(doc.selectionState, 0);
  EXPECT_EQ(masksOf(*w), std::vector<int>{3});
}

TEST_F(WrapperKeys, WheelOverEachRegionOfACosy) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  int omUpdates = 0;
  TheInputHooks().omUpdate = [&](NMRdocument&) { ++omUpdates; };
  SpyWrapper* w = open("bruker/cyclosporin_cosy/1");
  ASSERT_TRUE(w);
  NMRdocument& doc = *w->doc();
  Layout& L = doc.page->layouts.front();
  ASSERT_TRUE(L.is2D());
  const PageRect b = L.box;
  const PagePoint inside{b.x + b.width / 2, b.y + b.height / 2}, above{b.x + b.width / 2, b.y + b.height + 6},
      left{b.x - 6, b.y + b.height / 2};
  const float k2 = static_cast<float>(1 + 0.09 * 1);  // two notches: one line, halved by the view
  struct Case {
    const char* what;
    PagePoint at;
    float threshold, hproj, vproj;
    int om;
  } cases[] = {
      {"above", above, 1, 1 / k2, 1, 1},
      {"left", left, 1, 1, 1 / k2, 1},
      {"inside", inside, k2, k2, k2, 0},
  };
  for (const Case& c : cases) {
    L.threshold = L.hproj = L.vproj = 1;
    omUpdates = 0;
    Wheel(*w, c.at, 2);
    EXPECT_FLOAT_EQ(L.threshold, c.threshold) << c.what;
    EXPECT_FLOAT_EQ(L.hproj, c.hproj) << c.what;
    EXPECT_FLOAT_EQ(L.vproj, c.vproj) << c.what;
    EXPECT_EQ(omUpdates, c.om) << c.what;
    EXPECT_EQ(masksOf(*w), std::vector<int>{1}) << c.what;
  }
  // A burst of 200 notches: k stops at 3.
  L.threshold = 1;
  Wheel(*w, inside, 200);
  EXPECT_FLOAT_EQ(L.threshold, 3);
  // Command (Ctrl) with the wheel up: Home with control, one step in at each end of both axes.
  const float x0 = L.X.values[0], x1 = L.X.values[1], y0 = L.Y.values[0], y1 = L.Y.values[1];
  Wheel(*w, inside, 1, Qt::ControlModifier);
  EXPECT_NEAR(L.X.values[1] - L.X.values[0], (x1 - x0) * 30 / 32, 1e-4 * (x1 - x0));
  EXPECT_NEAR(L.Y.values[1] - L.Y.values[0], (y1 - y0) * 30 / 32, 1e-4 * (y1 - y0));
  // With "iMightyMouseScrolls" a notch is half a step: the second of two pans Y by one step.
  global->flags |= kPrefMightyMouseScrolls;
  const std::vector<float> y = L.Y.values;
  Wheel(*w, inside, -1);
  EXPECT_EQ(L.Y.values, y);
  Wheel(*w, inside, -1);
  EXPECT_NEAR(std::fabs(L.Y.values[0] - y[0]), (y[1] - y[0]) / 32, 1e-4 * (y[1] - y[0]));
  EXPECT_NEAR(L.Y.values[1] - L.Y.values[0], y[1] - y[0], 1e-4 * (y[1] - y[0]));
}

// A synthetic 3D spectrum in a window: 't' and 'r' walk its planes, '7' makes the inset the main
// plot and the plane shown follows it.
TEST_F(WrapperKeys, PlaneKeysOnAThreeDSpectrum) {
  auto doc = std::make_unique<NMRdocument>();
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1, s->Yindex = 2, s->Zindex = 3;
  const int pts[4] = {1, 32, 16, 4};
  for (int d = 1; d <= 3; ++d) s->frame[d] = {pts[d], 10.f, 0.f, 500.f};
  s->Rdata.resize(32 * 16 * 4);
  for (size_t i = 0; i < s->Rdata.size(); ++i) s->Rdata[i] = static_cast<float>((i * 7919) % 101) - 50;
  doc->spectrum = std::move(s);
  doc->fid = std::make_unique<FID>();
  doc->plan.emplace();
  doc->pageWidth = 600, doc->pageHeight = 400;
  doc->pages.emplace_back();
  doc->pages.push_back(CreateGenericPage(true, 600, 400, 3));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  Layout inset = doc->page->layouts.front();
  inset.Z = static_cast<float>(IndexToPpm(doc->spectrum->frame[3], 2));
  doc->page->layouts.front().Z = static_cast<float>(IndexToPpm(doc->spectrum->frame[3], 0));
  doc->page->layouts.push_back(inset);
  doc->page->insetCount = 1;
  NMRdocument* d = doc.get();
  ASSERT_TRUE(CreateNMRWindow(*d));
  SpyWrapper* w = adopt(std::move(doc));
  ASSERT_TRUE(w);
  QWidget* view = w->centralWidget();
  auto plane = [&] { return d->spectrum->offset / (32 * 16); };
  for (auto [key, expected] : {std::pair{'t', 1}, {'t', 2}, {'r', 1}, {'r', 0}, {'r', 3}}) {
    QTest::keyClick(view, key);
    EXPECT_EQ(plane(), expected) << key;
    EXPECT_FLOAT_EQ(d->page->layouts.front().Z, static_cast<float>(IndexToPpm(d->spectrum->frame[3], expected)));
    EXPECT_EQ(masksOf(*w), std::vector<int>{3});
  }
  QTest::keyClick(view, '7');
  EXPECT_EQ(d->page->insetMode, 1);
  EXPECT_EQ(plane(), 2);
  EXPECT_EQ(masksOf(*w), std::vector<int>{2});
  view->grab();  // drawing the turned page: no failure
}
