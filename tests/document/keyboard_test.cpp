// Keys and the wheel on synthetic documents, through Qt events translated as the view does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <functional>

#include "core/preferences.h"
#include "core/pure.h"
#include "core/spectrum.h"
#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/pagecommands.h"
#include "document/inputhooks.h"
#include "document/keyboard.h"
#include "document/pageplist.h"
#include "document/tool.h"
#include "platform/qt/qtkeys.h"
#include "tests/document/windowdocument.h"

namespace {

// Swaps in an empty hook table for the life of a test and puts the former one back at scope exit,
// even when an ASSERT returns early. The arrow operator reaches the table now installed, so a test
// assigns only the hooks it wants to watch.
struct ScopedInputHooks {
  InputHooks previous = InstallInputHooks({});
  ~ScopedInputHooks() { InstallInputHooks(std::move(previous)); }
  InputHooks* operator->() { return &TheInputHooks(); }
};

// The current tool is a global shared by every test in the program, so a test that changes it
// restores it on the way out.
struct ToolReset {
  int saved = gTool;
  ~ToolReset() { gTool = saved; }
};

// Qt's input devices belong to the application.
void EnsureApp() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must be
  // static rather than locals of the first call.
  static int argc = 1;
  static char name[] = "test_document";
  static char* argv[] = {name, nullptr};
  // Created once and not deleted; later calls find the instance and do nothing.
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Sends a key through the Qt translation and on to DoKeyDown, whose result it returns: 0 for the
// plain keys tested here, even an unknown one, and 1 for keys pressed with Command.
int Press(NMRdocument& doc, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  EnsureApp();
  QKeyEvent e(QEvent::KeyPress, key, mods, text);
  return DoKeyDown(doc, KeyCharacterOf(e), KeyModifiersOf(e));
}

// The angle is in Qt's units, 120 to a notch, with no pixel delta. One notch up becomes dy = -0.5,
// so {0, 240} is one whole line up. The page point goes to DoMouseWheel directly and decides which
// part of the plot the wheel acts on.
void Wheel(NMRdocument& doc, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier, PagePoint at = {300, 300}) {
  EnsureApp();
  QWheelEvent e(QPointF(at.x, at.y), QPointF(at.x, at.y), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase,
                false);
  const WheelLines lines = WheelLinesOf(e);
  DoMouseWheel(doc, WheelModifiersOf(e), at.x, at.y, lines.dx, lines.dy);
}


}  // namespace

TEST(KeyTranslation, QtKeysAndModifiers) {
  EnsureApp();
  // Qt's Control modifier counts as Command and its Meta modifier as Control. With Control held
  // the text is a control character ("\x01"), yet the expected character is the plain letter 'a'.
  // A key with no meaning here, such as F5, gives 0.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int character;
    uint32_t flags;
  } cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, "\t", kKeyTab, 0},
      {Qt::Key_Backtab, Qt::ShiftModifier, {}, kKeyBackTab, kModShift},
      {Qt::Key_Escape, Qt::NoModifier, {}, kKeyEscape, 0},
      {Qt::Key_Backspace, Qt::NoModifier, {}, kKeyDelete, 0},
      {Qt::Key_Delete, Qt::NoModifier, {}, kKeyForwardDelete, 0},
      {Qt::Key_Up, Qt::AltModifier, {}, kKeyUpArrow, kModOption},
      {Qt::Key_Right, Qt::MetaModifier, {}, kKeyRightArrow, kModControl},
      {Qt::Key_Home, Qt::NoModifier, {}, kKeyHome, 0},
      {Qt::Key_End, Qt::NoModifier, {}, kKeyEnd, 0},
      {Qt::Key_PageUp, Qt::NoModifier, {}, kKeyPageUp, 0},
      {Qt::Key_PageDown, Qt::NoModifier, {}, kKeyPageDown, 0},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A', kModShift},
      {Qt::Key_A, Qt::ControlModifier, "\x01", 'a', kModCommand},
      {Qt::Key_Plus, Qt::NoModifier, "+", '+', 0},
      {Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"", '"', kModShift},
      {Qt::Key_F5, Qt::NoModifier, {}, 0, 0},
  };
  for (const Case& c : cases) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
    EXPECT_EQ(KeyCharacterOf(e), c.character) << c.key;
    EXPECT_EQ(KeyModifiersOf(e), c.flags) << c.key;
  }
  // One notch is half a line; upward is negative.
  QWheelEvent up(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  EXPECT_DOUBLE_EQ(WheelLinesOf(up).dy, -0.5);
  // With a pixel delta alone, each axis gives minus half its pixels: 4 becomes -2 and -6 becomes
  // 3.
  QWheelEvent pixels(QPointF(), QPointF(), QPoint(4, -6), QPoint(), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
  EXPECT_DOUBLE_EQ(WheelLinesOf(pixels).dx, -2);
  EXPECT_DOUBLE_EQ(WheelLinesOf(pixels).dy, 3);
}

TEST(KeyDown, TableOfKeys) {
  ToolReset tool;
  ScopedInputHooks input;
  std::vector<int> tools;
  // The fake hook has to store the tool itself, because the rows below step on from the tool the
  // row before left in gTool.
  input->setTool = [&](NMRdocument&, int t) { tools.push_back(t), gTool = t; };
  WindowDocument d;
  Layout& L = d.main();
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    std::function<bool()> check;
    int mask;  // 0: no redraw
  };
  // Taken before any key is pressed, so the rows can tell which mode bits have changed since the
  // start.
  const uint32_t mode0 = L.mode;
  // The rows depend on their order. Tab must find tool 0 to reach 1; back-tab then returns to 0
  // and wraps to 10. Clip is still on when grid is checked, hence both bits there. A scale unit
  // that is already set gives redraw 4 instead of 7.
  const Case cases[] = {
      {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", [] { return gTool == 1; }, 2},
      {"back-tab", Qt::Key_Backtab, Qt::ShiftModifier, {}, [] { return gTool == 0; }, 2},
      {"back-tab wraps", Qt::Key_Backtab, Qt::ShiftModifier, {}, [] { return gTool == 10; }, 2},
      {"escape", Qt::Key_Escape, Qt::NoModifier, {}, [] { return gTool == 0; }, 3},
      {"z", Qt::Key_Z, Qt::NoModifier, "z", [&] { return tools.back() == kToolZoom; }, 0},
      {"x", Qt::Key_X, Qt::NoModifier, "x", [&] { return tools.back() == kToolCrossHair; }, 0},
      {"widths", Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"", [&] { return L.mode == (mode0 ^ kModeShowWidths); }, 3},
      {"widths back", Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"", [&] { return L.mode == mode0; }, 3},
      {"clip", Qt::Key_B, Qt::NoModifier, "b", [&] { return (L.mode ^ mode0) == kModeClip; }, 5},
      {"grid", Qt::Key_G, Qt::NoModifier, "g", [&] { return (L.mode ^ mode0) == (kModeClip | kModeGrid); }, 5},
      {"integral curves", Qt::Key_Ampersand, Qt::ShiftModifier, "&",
       [&] { return (L.mode & kModeIntegralCurves) && (L.mode & kModeIntegralValuesHidden); }, 3},
      {"Hz", Qt::Key_H, Qt::NoModifier, "h", [&] { return d->page->scaleUnit == 1; }, 7},
      {"Hz again", Qt::Key_H, Qt::ShiftModifier, "H", [&] { return d->page->scaleUnit == 1; }, 4},
      {"points", Qt::Key_N, Qt::NoModifier, "n", [&] { return d->page->scaleUnit == 0; }, 7},
      {"points again", Qt::Key_N, Qt::NoModifier, "n", [&] { return d->page->scaleUnit == 0; }, 4},
      {"unknown", Qt::Key_Q, Qt::NoModifier, "Q", [] { return true; }, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that the list holds only what this key asks for.
    d.window.redraws.clear();
    EXPECT_EQ(Press(*d, c.key, c.mods, c.text), 0) << c.what;
    EXPECT_TRUE(c.check()) << c.what;
    // Redraws reach the window only when the posted work runs. The list then holds one entry with
    // the whole mask, or none at all.
    d.services->runPosted();
    EXPECT_EQ(d.window.redraws, c.mask ? std::vector<int>{c.mask} : std::vector<int>{}) << c.what;
  }
}

TEST(KeyDown, CommandLeavesEverything) {
  ToolReset tool;
  WindowDocument d;
  // The whole page is kept as a property value, so a change to any saved setting would show in the
  // comparison, not only the ones these keys are known for.
  const PValue before = PageToProperty(*d->page);
  gTool = 3;
  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Plus, Qt::Key_O, Qt::Key_Space, Qt::Key_Left, Qt::Key_Home})
    EXPECT_EQ(Press(*d, key, Qt::ControlModifier, "x"), 1);
  EXPECT_EQ(PageToProperty(*d->page), before);
  EXPECT_EQ(gTool, 3);
  d.services->runPosted();
  EXPECT_TRUE(d.window.redraws.empty());
}

TEST(KeyDown, TimeDomainKeepsTheTool) {
  ToolReset tool;
  WindowDocument d;
  ASSERT_TRUE(Reload(*d));
  // The tool can only be shown to stay put if the data really are untransformed, so this is
  // checked first. Tab and z are then ignored, while Escape still selects tool 0.
  ASSERT_GT(d->spectrum->level, 0);
  gTool = 4;
  Press(*d, Qt::Key_Tab, Qt::NoModifier, "\t");
  Press(*d, Qt::Key_Z, Qt::NoModifier, "z");
  EXPECT_EQ(gTool, 4);
  Press(*d, Qt::Key_Escape);
  EXPECT_EQ(gTool, 0);
}

TEST(KeyDown, ScalesAndLevels) {
  WindowDocument d;
  Layout& L = d.main();
  // A power-of-two factor comes back exactly; shift's 5 too, as division and product round alike.
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    // Each round starts again from 0.37, and the value is read back as a float so that the exact
    // comparison after plus and minus is fair.
    const float t = L.threshold = 0.37f;
    Press(*d, Qt::Key_Plus, mods, "+");
    EXPECT_NE(L.threshold, t);
    Press(*d, Qt::Key_Minus, mods, "-");
    EXPECT_EQ(L.threshold, t);
  }
  // At 1e30 the minus key no longer moves the threshold.
  L.threshold = 1e30f;
  Press(*d, Qt::Key_Minus, Qt::NoModifier, "-");
  EXPECT_FLOAT_EQ(L.threshold, 1e30f);
  // 127 is the ceiling for o and 1 the floor for u. From {127, 0}, o changes nothing and U gives
  // {126, 0}: a value of 0 is not stepped below zero.
  L.ContourLev[0] = 127, L.ContourLev[1] = 0;
  Press(*d, Qt::Key_O, Qt::NoModifier, "o");
  EXPECT_EQ(L.ContourLev[0], 127);
  Press(*d, Qt::Key_U, Qt::ShiftModifier, "U");
  EXPECT_EQ(L.ContourLev[0], 126);
  EXPECT_EQ(L.ContourLev[1], 0);
  L.ContourLev[0] = 1;
  Press(*d, Qt::Key_U, Qt::NoModifier, "u");
  EXPECT_EQ(L.ContourLev[0], 1);
  // The k key sets both values outright, here from {1, 0} to {6, 3}.
  Press(*d, Qt::Key_K, Qt::NoModifier, "k");
  EXPECT_EQ(L.ContourLev[0], 6);
  EXPECT_EQ(L.ContourLev[1], 3);
}

TEST(KeyDown, TwoDimensionalRatioAndZoom) {
  WindowDocument d(CrossPeaks);
  Layout& L = d.main();
  ASSERT_TRUE(L.is2D());
  // The ] key divides by 1.05, so 1.5 becomes about 1.429. From 1.04 the quotient would be about
  // 0.990, and the ratio is left as it is; [ still multiplies, giving 1.092.
  L.ratio = 1.5f;
  Press(*d, Qt::Key_BracketRight, Qt::NoModifier, "]");
  EXPECT_FLOAT_EQ(L.ratio, static_cast<float>(1.5 / 1.05));
  L.ratio = 1.04f;
  Press(*d, Qt::Key_BracketRight, Qt::NoModifier, "]");
  EXPECT_FLOAT_EQ(L.ratio, 1.04f);
  Press(*d, Qt::Key_BracketLeft, Qt::NoModifier, "[");
  EXPECT_FLOAT_EQ(L.ratio, static_cast<float>(1.04 * 1.05));
  // Home narrows both axes by 3 steps of 1/32 at each end; End widens them back.
  const float x0 = L.X.values[0], x1 = L.X.values[1], y0 = L.Y.values[0], y1 = L.Y.values[1];
  Press(*d, Qt::Key_Home);
  EXPECT_NEAR(L.X.values[1] - L.X.values[0], (x1 - x0) * 26 / 32, 1e-4);
  EXPECT_NEAR(L.Y.values[1] - L.Y.values[0], (y1 - y0) * 26 / 32, 1e-4);
  // The low end has to rise as well: a correct width alone would also fit a window that shrank
  // from one side only.
  EXPECT_GT(L.X.values[0], x0);
}

TEST(KeyDown, ArrowsMoveSelectedNotes) {
  WindowDocument d;
  // dx and dy are the change made by one key press, not the distance from the start. The moves add
  // up over the rows: left goes 200, 191, 192 and top goes 200, 201, 101, 106. Note rectangles
  // count y downwards, so Down is positive.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int dx, dy;
  } cases[] = {
      {Qt::Key_Left, Qt::NoModifier, -9, 0},      {Qt::Key_Down, Qt::MetaModifier, 0, 1},
      {Qt::Key_Up, Qt::ShiftModifier, 0, -100},   {Qt::Key_Right, Qt::AltModifier, 1, 0},
      {Qt::Key_Right, Qt::AltModifier | Qt::MetaModifier, 0, 0},
      {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, 0, 5},
  };
  auto note = std::make_unique<Note>();
  note->type = kNoteFrame;
  note->rect = {200, 200, 240, 260};
  note->flags = kNoteSelected;
  // The reference stays good after the move into the list, because only the pointer moves and the
  // note itself stays where it was allocated.
  Note& n = *note;
  d->notes.push_back(std::move(note));
  d->selectionState = 2;
  // Compared after the loop to show that arrows which move notes do not pan the axis too.
  const std::vector<float> x = d.main().X.values;
  for (const Case& c : cases) {
    const NoteRect r = n.rect;
    Press(*d, c.key, c.mods);
    EXPECT_EQ(n.rect.left - r.left, c.dx) << c.key << " " << c.mods;
    EXPECT_EQ(n.rect.top - r.top, c.dy) << c.key << " " << c.mods;
  }
  EXPECT_EQ(d.main().X.values, x);
  // Without selected notes the arrows pan X; in 1D up and down move the box's bottom edge.
  d->selectionState = 0;
  Press(*d, Qt::Key_Left);
  EXPECT_GT(d.main().X.values[0], x[0]);
  const PageRect box = d.main().box;
  Press(*d, Qt::Key_Up);
  // The bottom rises by 12 and the height shrinks by 12, so the top edge stays where it was.
  EXPECT_DOUBLE_EQ(d.main().box.y, box.y + 12);
  EXPECT_DOUBLE_EQ(d.main().box.height, box.height - 12);
}

TEST(MouseWheel, ScalesPansAndZooms) {
  ScopedInputHooks input;
  int omUpdates = 0;
  input->omUpdate = [&](NMRdocument&) { ++omUpdates; };
  {
    WindowDocument d;
    Layout& L = d.main();
    // Command + up: Home with control (one step at each end).
    const float x0 = L.X.values[0], x1 = L.X.values[1];
    Wheel(*d, {0, 120}, Qt::ControlModifier);
    EXPECT_NEAR(L.X.values[1] - L.X.values[0], (x1 - x0) * 30 / 32, 1e-4);
    // The steps are 1/32 of the current width, not of the first one. Narrowing leaves 30/32, and
    // widening that by one step at each end gives 30/32 * 34/32, about 0.996 of the start, so the
    // two do not cancel out.
    Wheel(*d, {0, -120}, Qt::ControlModifier);
    EXPECT_NEAR(L.X.values[1] - L.X.values[0], (x1 - x0) * 30 / 32 * 34 / 32, 1e-3);
    // A burst of 200 notches clamps k at 3 (or 0.3).
    L.threshold = 1;
    Wheel(*d, {0, 120 * 200});
    EXPECT_FLOAT_EQ(L.threshold, 3);
    // This burst starts from the 3 left by the one before: 3 * 0.3 = 0.9.
    Wheel(*d, {0, -120 * 200});
    EXPECT_FLOAT_EQ(L.threshold, 0.9f);
    L.ratio = 1;
    // Two notches make one line, a factor of 1.09. Option applies it to the ratio as a divisor,
    // whereas the threshold is multiplied by it.
    Wheel(*d, {0, 240}, Qt::AltModifier);
    EXPECT_FLOAT_EQ(L.ratio, static_cast<float>(1 / 1.09));
  }
  WindowDocument d(CrossPeaks);
  Layout& L = d.main();
  const PageRect& b = L.box;
  // Page y runs upwards, so the point above the box is at y + height + 5. The three points lie
  // over the top margin, the middle of the plot and the left margin.
  const PagePoint above{b.x + b.width / 2, b.y + b.height + 5}, inside{b.x + b.width / 2, b.y + b.height / 2},
      left{b.x - 5, b.y + b.height / 2};
  L.threshold = L.hproj = L.vproj = 1;
  Wheel(*d, {0, 240}, Qt::NoModifier, above);
  EXPECT_FLOAT_EQ(L.hproj, static_cast<float>(1 / 1.09));
  EXPECT_EQ(omUpdates, 1);
  // Put back to 1 so that the wheel inside the box, which scales all three values, starts from 1
  // for each. The threshold needs no reset: the wheel in a margin does not touch it.
  L.hproj = 1;
  Wheel(*d, {0, 240}, Qt::NoModifier, left);
  EXPECT_FLOAT_EQ(L.vproj, static_cast<float>(1 / 1.09));
  EXPECT_EQ(omUpdates, 2);
  L.vproj = 1;
  Wheel(*d, {0, 240}, Qt::NoModifier, inside);
  EXPECT_FLOAT_EQ(L.threshold, 1.09f);
  EXPECT_FLOAT_EQ(L.hproj, 1.09f);
  EXPECT_FLOAT_EQ(L.vproj, 1.09f);
  // With "iMightyMouseScrolls" a notch is half a step: two of them pan Y by one.
  global->flags |= kPrefMightyMouseScrolls;
  Press(*d, Qt::Key_Home);
  const std::vector<float> y = L.Y.values;
  // The first notch is only half a step and leaves Y exactly as it was, but it is remembered. The
  // second completes the step: both limits move by 1/32 of the width, and the width stays the
  // same.
  Wheel(*d, {0, -120}, Qt::NoModifier, inside);
  EXPECT_EQ(L.Y.values, y);
  Wheel(*d, {0, -120}, Qt::NoModifier, inside);
  EXPECT_NEAR(std::fabs(L.Y.values[0] - y[0]), (y[1] - y[0]) / 32, 1e-4);
  EXPECT_NEAR(L.Y.values[1] - L.Y.values[0], y[1] - y[0], 1e-4);
  // Garbage deltas change nothing.
  const float t = L.threshold;
  // Called directly, because Qt's wheel deltas are integers and cannot carry a NaN. The exact
  // comparison would also fail if the threshold had become NaN, which equals nothing.
  DoMouseWheel(*d, 0, inside.x, inside.y, std::nan(""), std::nan(""));
  EXPECT_EQ(L.threshold, t);
}

namespace {

// A transformed 3D spectrum of 16 x 8 x 4 points (every point holds its plane number), on a page
// with the main plot and one inset showing another plane, in a recording window.
struct ThreeDDocument {
  // The order of the members matters: they are destroyed in reverse, so the document goes first,
  // while the window, preferences and services still exist.
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  RecordingWindow window;
  NMRdocument doc;
  ThreeDDocument() {
    auto s = std::make_unique<Spectrum>();
    s->Xindex = 1, s->Yindex = 2, s->Zindex = 3;
    const int pts[4] = {1, 16, 8, 4};
    for (int d = 1; d <= 3; ++d) s->frame[d] = {pts[d], 10.f, 0.f, 500.f};
    s->Rdata.resize(16 * 8 * 4);
    // Integer division by the 128 points of a plane: points 0 to 127 hold 0, point 128 holds 1,
    // and the last, 511, holds 3.
    for (size_t i = 0; i < s->Rdata.size(); ++i) s->Rdata[i] = static_cast<float>(i / (16 * 8));
    doc.spectrum = std::move(s);
    doc.fid = std::make_unique<FID>();
    doc.plan.emplace();
    doc.pageWidth = 600, doc.pageHeight = 400;
    doc.pages.emplace_back();  // the undo slot
    doc.pages.push_back(CreateGenericPage(true, 600, 400, 3));
    doc.page = doc.pages[1].get();
    doc.pageNumber = 1;
    // The inset starts as a copy of the main layout and then gets its own Z, plane 2, while the
    // main plot shows plane 0. Turning the insets can therefore be seen in the plane number.
    Layout inset = doc.page->layouts.front();
    inset.Z = static_cast<float>(IndexToPpm(doc.spectrum->frame[3], 2));
    doc.page->layouts.front().Z = static_cast<float>(IndexToPpm(doc.spectrum->frame[3], 0));
    doc.page->layouts.push_back(inset);
    doc.page->insetCount = 1;
    doc.window = &window;
  }
  ~ThreeDDocument() {
    // Detached before the members go, so that the document's disposal does not reach the window.
    // Any redraw still waiting is then cancelled, since it would refer to a window that no longer
    // exists.
    doc.window = nullptr;
    CancelRedraw(&window);
  }
  // The offset counts points, 128 to a plane: an offset of 256 is plane 2.
  int plane() const { return doc.spectrum->offset / (16 * 8); }
  // Runs the posted work, then hands over and clears the list, so each call reports the redraws
  // since the last one.
  std::vector<int> redraws() {
    services->runPosted();
    std::vector<int> r = window.redraws;
    window.redraws.clear();
    return r;
  }
};

}  // namespace

// 't' and 'r' walk the planes cyclically and show the plane's tip; 7 and 9 turn the insets, 8
// toggles the inset mode, and the plane shown follows the main plot's Z.
TEST(KeyDown, PlanesAndInsetsOfAThreeDSpectrum) {
  ScopedInputHooks input;
  std::vector<bool> tips;
  input->flyAwayHelp = [&](NMRdocument&, bool atPoint) { tips.push_back(atPoint); };
  ThreeDDocument t;
  NMRdocument& doc = t.doc;
  const NMRFrame& z = doc.spectrum->frame[3];
  // From plane 0 of four: r steps from 0 back to 3, and t from 3 on to 0.
  struct Case {
    char key;
    int plane;
  } planes[] = {{'t', 1}, {'t', 2}, {'r', 1}, {'r', 0}, {'r', 3}, {'t', 0}};
  for (const Case& c : planes) {
    EXPECT_EQ(DoKeyDown(doc, c.key, 0), 0);
    EXPECT_EQ(t.plane(), c.plane) << c.key;
    EXPECT_FLOAT_EQ(doc.page->layouts.front().Z, static_cast<float>(IndexToPpm(z, c.plane))) << c.key;
    EXPECT_EQ(t.redraws(), std::vector<int>{3}) << c.key;
  }
  EXPECT_EQ(tips, std::vector<bool>(6, true));
  // The turns exchange the contents of the layouts, not their storage: after 7 and 9 the main plot
  // is still at this address.
  const Layout* main = &doc.page->layouts[0];
  const float insetZ = doc.page->layouts[1].Z;
  DoKeyDown(doc, '7', 0);
  EXPECT_EQ(doc.page->layouts[0].Z, insetZ);
  EXPECT_EQ(doc.page->insetMode, 1);
  EXPECT_EQ(t.plane(), 2);
  EXPECT_EQ(t.redraws(), std::vector<int>{2});
  DoKeyDown(doc, '8', 0);
  EXPECT_EQ(doc.page->insetMode, 0);
  DoKeyDown(doc, '8', 0);
  EXPECT_EQ(doc.page->insetMode, 1);
  DoKeyDown(doc, '9', 0);
  EXPECT_EQ(t.plane(), 0);
  EXPECT_EQ(&doc.page->layouts[0], main);
  // One entry for three keys: both presses of 8 and the 9 came since the last call, and their
  // requests are merged.
  EXPECT_EQ(t.redraws(), (std::vector<int>{2}));
  // Still in the time domain along Z: no plane to walk.
  doc.spectrum->level = 1;
  DoKeyDown(doc, 't', 0);
  EXPECT_EQ(t.plane(), 0);
  EXPECT_EQ(tips.size(), 6u);
}

// '4' and '6' cycle the colour map of a 2D fast plot (option backwards); a contour map or a 1D
// spectrum keeps it.
TEST(KeyDown, FastPlotColourMaps) {
  WindowDocument d(CrossPeaks);
  Layout& L = d.main();
  L.mode = (L.mode & ~uint32_t(kPlotModeMask)) | kFastPlot;
  // The 4 key cycles through 1 to 5 and the 6 key through 7 to 9. A map outside the key's own
  // range enters it at an end: from 3, the 6 key gives 7, or 9 with option.
  struct Case {
    int from;
    char key;
    uint32_t mods;
    int to;
  } cases[] = {
      {1, '4', 0, 2}, {5, '4', 0, 1}, {1, '4', kModOption, 5}, {3, '4', kModOption, 2},
      {7, '6', 0, 8}, {9, '6', 0, 7}, {7, '6', kModOption, 9}, {3, '6', 0, 7}, {3, '6', kModOption, 9},
  };
  for (const Case& c : cases) {
    global->fastPlot = static_cast<uint8_t>(c.from);
    d.window.redraws.clear();
    DoKeyDown(*d, c.key, c.mods);
    EXPECT_EQ(global->fastPlot, c.to) << c.from << " " << c.key << " " << c.mods;
    d.services->runPosted();
    EXPECT_EQ(d.window.redraws, std::vector<int>{3});
  }
  L.mode = (L.mode & ~uint32_t(kPlotModeMask)) | kContourMap;
  global->fastPlot = 2;
  DoKeyDown(*d, '4', 0);
  EXPECT_EQ(global->fastPlot, 2);
  WindowDocument one;
  global->fastPlot = 2;
  DoKeyDown(*one, '6', 0);
  EXPECT_EQ(global->fastPlot, 2);
}

// 'T' transposes a 2D spectrum and its page; twice gives back the same points, axes and peaks.
// 'B' swaps the background and ink colours.
TEST(KeyDown, TransposeAndColourSwap) {
  WindowDocument d(CrossPeaks);
  const Spectrum& s = *d->spectrum;
  // Copied, not referenced, since the transposition changes the spectrum these are compared with.
  const std::vector<float> points = s.Rdata;
  const int x = s.Xindex, y = s.Yindex;
  const std::vector<float> xAxis = d.main().X.values;
  // One peak as an x and y pair; transposing must swap the two coordinates.
  d->peaks = {{5.5f, 4.25f}, 2};
  Press(*d, Qt::Key_T, Qt::ShiftModifier, "T");
  EXPECT_EQ(d->spectrum->Xindex, y);
  EXPECT_EQ(d->spectrum->Yindex, x);
  EXPECT_EQ(d->xyzIndex[0], y);
  // Makes sure the first T really reordered the points, without which getting them back after the
  // second would prove nothing.
  EXPECT_NE(d->spectrum->Rdata, points);
  EXPECT_EQ(d->peaks.values, (std::vector<float>{4.25f, 5.5f}));
  Press(*d, Qt::Key_T, Qt::ShiftModifier, "T");
  EXPECT_EQ(d->spectrum->Xindex, x);
  EXPECT_EQ(d->spectrum->Rdata, points);
  EXPECT_EQ(d->peaks.values, (std::vector<float>{5.5f, 4.25f}));
  EXPECT_EQ(d.main().X.values, xAxis);
  WindowDocument one;
  const std::vector<float> oneD = one->spectrum->Rdata;
  Press(*one, Qt::Key_T, Qt::ShiftModifier, "T");
  EXPECT_EQ(one->spectrum->Rdata, oneD);
  EXPECT_EQ(one->spectrum->Yindex, 0);

  const Color ink = Pure(1), paper = Pure(0);
  one.window.redraws.clear();
  Press(*one, Qt::Key_B, Qt::ShiftModifier, "B");
  EXPECT_EQ(Pure(0), ink);
  EXPECT_EQ(Pure(1), paper);
  one.services->runPosted();
  EXPECT_EQ(one.window.redraws, std::vector<int>{3});
  // The second B also puts the shared colours back for the tests that follow.
  Press(*one, Qt::Key_B, Qt::ShiftModifier, "B");
  EXPECT_EQ(Pure(0), paper);
}

// The keys that hand over to a note, a dialog, the tooltip, the multiplet manager or the help.
TEST(KeyDown, KeysForNotesDialogsAndHelp) {
  ScopedInputHooks input;
  int legends = 0, tips = 0, couplings = 0;
  std::vector<std::string> help;
  input->showLegendaDialog = [&](NMRdocument&) { ++legends; };
  input->noteFromTip = [&](NMRdocument&) { ++tips; };
  input->extractJs = [&](NMRdocument&) { ++couplings; };
  input->openHelp = [&](const std::string& page) { help.push_back(page); };
  WindowDocument d;
  // The l key needs this title: with it one text note is added, and once it is cleared below the
  // same key adds none.
  d->optionalTitle = "Cyclosporin in C6D6";
  const size_t notes = d->notes.size();
  Press(*d, Qt::Key_L, Qt::NoModifier, "l");
  ASSERT_EQ(d->notes.size(), notes + 1);
  EXPECT_TRUE(d->notes.back()->isText());
  // Flushes whatever adding the note asked for, so the later check for no redraws covers only the
  // keys pressed after it.
  d.services->runPosted();
  d.window.redraws.clear();
  Press(*d, Qt::Key_L, Qt::ShiftModifier, "L");
  Press(*d, Qt::Key_J, Qt::ShiftModifier, "J");
  Press(*d, Qt::Key_E, Qt::NoModifier, "e");  // no multiplet manager: nothing
  EXPECT_EQ(couplings, 0);
  d->flags |= kDocJManager;
  Press(*d, Qt::Key_E, Qt::NoModifier, "e");
  Press(*d, Qt::Key_Question, Qt::ShiftModifier, "?");
  EXPECT_EQ(legends, 1);
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(couplings, 1);
  EXPECT_EQ(help, std::vector<std::string>{"index"});
  d.services->runPosted();
  EXPECT_TRUE(d.window.redraws.empty());  // none of these redraws by itself
  d->optionalTitle.clear();
  Press(*d, Qt::Key_L, Qt::NoModifier, "l");
  EXPECT_EQ(d->notes.size(), notes + 1);
}

// Page Up and Page Down turn the pages cyclically; on an extract, or with one page, they do
// nothing, and turning to a page that is not there does nothing either.
TEST(KeyDown, PageKeysTurnThePages) {
  WindowDocument d(CrossPeaks);
  MakeAnotherPage(*d);
  MakeAnotherPage(*d);
  ASSERT_EQ(NumberOfPages(*d), 3);
  // Marks the pages with font sizes 11, 12 and 13, so that the page shown can be told from the
  // page number alone. Slot 0 is the undo slot, and the pages count from 1.
  for (int p = 1; p <= 3; ++p) d->pages[static_cast<size_t>(p)]->fontSize = static_cast<uint8_t>(10 + p);
  // The last page made is the current one, so Page Down wraps from 3 to 1 at once; the final Page
  // Up wraps from 1 back to 3.
  struct Case {
    Qt::Key key;
    int page;
  } cases[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 3}};
  for (const Case& c : cases) {
    d.window.redraws.clear();
    Press(*d, c.key);
    EXPECT_EQ(d->pageNumber, c.page);
    EXPECT_EQ(d->page->fontSize, 10 + c.page);
    d.services->runPosted();
    EXPECT_EQ(d.window.redraws, std::vector<int>{7});
  }
  // Just outside the range 1 to 3 on both sides; 0 is an index that exists in the list, but it is
  // the undo slot and not a page.
  for (int n : {0, 4, -1}) {
    TurnPage(*d, n);
    EXPECT_EQ(d->pageNumber, 3) << n;
    EXPECT_EQ(d->page, d->pages[3].get()) << n;
  }
  // An extract: the keys leave the pages of the list alone.
  std::vector<PValue> pages;
  for (int p = 1; p <= 3; ++p) pages.push_back(PageToProperty(*d->pages[static_cast<size_t>(p)]));
  const Spectrum& s = *d->spectrum;
  // The mark on Y at point 10 picks the row to extract.
  d->yMarks = {IndexToPpm(s.frame[s.Yindex], 10)};
  Extract(*d, 0);
  ASSERT_TRUE(d->spectrum->father);
  Page* row = d->page;
  Press(*d, Qt::Key_PageDown);
  Press(*d, Qt::Key_PageUp);
  EXPECT_EQ(d->page, row);
  // While the extract is shown, the page number still names the user's page, which is how page 3
  // can be current again once the extract is gone.
  EXPECT_EQ(d->pageNumber, 3);
  for (size_t p = 1; p <= 3; ++p) EXPECT_EQ(PageToProperty(*d->pages[p]), pages[p - 1]);
  ASSERT_TRUE(LetExtractDie(*d, false));
  EXPECT_EQ(d->page, d->pages[3].get());
}
