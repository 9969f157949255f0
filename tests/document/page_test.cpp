#include "document/page.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/integralregion.h"
#include "core/preferences.h"
#include "core/spectrum.h"
#include "platform/userdefaults.h"
#include "tests/support/testsupport.h"

namespace {

// Factory preferences from an empty in-memory store.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallStandardUserDefaults(std::make_unique<DefaultsStore>());
    SetUpPreferences();
  }
  void TearDown() override { InstallStandardUserDefaults(nullptr); }
};

void ExpectBox(const PageRect& box, double x, double y, double w, double h) {
  EXPECT_DOUBLE_EQ(box.x, x);
  EXPECT_DOUBLE_EQ(box.y, y);
  EXPECT_DOUBLE_EQ(box.width, w);
  EXPECT_DOUBLE_EQ(box.height, h);
}

void SetAxis(LayoutAxis& axis, int8_t index, std::vector<float> values) {
  axis.index = index;
  axis.NumFrags = static_cast<uint8_t>(values.size() / 2);
  axis.values = std::move(values);
  axis.focus = 0;
}

}  // namespace

// Every kind of new page, on a 500 x 700 point sheet with the factory margins and a 10-point font.
TEST_F(PageTest, NewPageModes) {
  struct Case {
    const char* name;
    bool is2D;
    int dimensionality;
    bool notes;
    uint32_t mode;
    float ratio, Z;
    int8_t levels[2];
    PageRect box;
    float mainscale, auxscale;
  };
  const Case cases[] = {
      {"1D", false, 1, false, 0x80008, 0.02f, 15, {0, 0}, {3, 71, 494, 627}, 19, 63},
      {"1D notes", false, 1, true, 0x90008, 0.02f, 15, {0, 0}, {3, 71, 494, 627}, 19, 63},
      {"2D", true, 2, false, 0x80098, 1.414f, 20000, {6, 3}, {40, 19, 423, 641}, 19, 463},
      {"2D notes", true, 2, true, 0x90098, 1.414f, 20000, {6, 3}, {40, 19, 423, 641}, 19, 463},
      {"arrayed 1D", true, 1, false, 0x8009B, 1.414f, 20000, {6, 3}, {40, 19, 423, 641}, 19, 463},
      {"3D", true, 3, false, 0x80098, 1.414f, 20000, {6, 3}, {40, 19, 423, 641}, 19, 463},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.notes)
      global->flags |= kPrefDocNotesSinceTheStart;
    else
      global->flags &= ~kPrefDocNotesSinceTheStart;
    std::unique_ptr<Page> page = CreateGenericPage(c.is2D, 500, 700, c.dimensionality);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 500);
    EXPECT_EQ(page->height, 700);
    EXPECT_EQ(page->font, "Geneva");
    EXPECT_EQ(page->fontSize, 10);
    EXPECT_EQ(page->scaleUnit, 2);
    EXPECT_EQ(page->integralDigits, 3);
    EXPECT_EQ(page->normalization, 1.0f);
    EXPECT_EQ(page->color1, (RGBColor{0, 0, 0x5000}));
    EXPECT_EQ(page->color2, (RGBColor{0xBABA, 0, 0}));
    EXPECT_EQ(page->insetCount, 0);
    ASSERT_EQ(page->layouts.size(), 1u);
    const Layout& L = page->layouts[0];
    EXPECT_EQ(L.mode, c.mode);
    EXPECT_FLOAT_EQ(L.ratio, c.ratio);
    EXPECT_EQ(L.Z, c.Z);
    EXPECT_EQ(L.ContourLev[0], c.levels[0]);
    EXPECT_EQ(L.ContourLev[1], c.levels[1]);
    EXPECT_EQ(L.threshold, 1);
    EXPECT_EQ(L.hproj, 1);
    EXPECT_EQ(L.vproj, 1);
    ExpectBox(L.box, c.box.x, c.box.y, c.box.width, c.box.height);
    EXPECT_EQ(L.mainscale, c.mainscale);
    EXPECT_EQ(L.auxscale, c.auxscale);
    EXPECT_EQ(L.X.NumFrags, 1);
    EXPECT_EQ(L.Y.NumFrags, c.is2D ? 1 : 0);
    EXPECT_EQ(L.is2D(), c.is2D);
  }
}

// On small sheets the font is divided down until the scale bands take at most half the sheet,
// and the page keeps the size its scales were laid out for.
TEST_F(PageTest, SmallSheetsDivideTheFont) {
  struct Case {
    bool is2D;
    int W, H;
    int fontSize;
  };
  const Case cases[] = {
      {false, 500, 38, 10},  // 19 points of scale band: exactly half
      {false, 500, 36, 5},   // 10 / 1, then / 2
      {false, 500, 20, 1},   // then / 3
      {true, 60, 700, 5},    // the vertical scale band against the width
      {true, 30, 700, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.is2D ? "2D " : "1D ") << c.W << " x " << c.H);
    std::unique_ptr<Page> page = CreateGenericPage(c.is2D, c.W, c.H, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->fontSize, c.fontSize);
    if (!c.is2D) {
      EXPECT_EQ(page->layouts[0].mainscale, c.fontSize + 9);
    }
  }
}

TEST_F(PageTest, ResetOfTheGeometry) {
  std::unique_ptr<Page> p1 = CreateGenericPage(false, 500, 700, 1);
  Layout& L = p1->layouts[0];
  L.box = {50, 300, 100, 20};
  L.Z = 80;
  EXPECT_EQ(ResizeLayout(L, 500, 700, -12), 12);
  EXPECT_EQ(L.mainscale, 21);
  EXPECT_EQ(L.Z, 15);
  EXPECT_EQ(L.auxscale, 21 + 2 * (12 + 12));
  ExpectBox(L.box, 50, 29, 100, 669);

  std::unique_ptr<Page> p2 = CreateGenericPage(true, 500, 700, 2);
  Layout& M = p2->layouts[0];
  M.box = {10, 10, 10, 10};
  EXPECT_EQ(ResizeLayout(M, 500, 700, -10), 10);
  ExpectBox(M.box, 37, 19, 426, 644);
  EXPECT_EQ(M.auxscale, 463);
}

// UpdatePageSize: the same size changes nothing; the main box follows the size change but never
// falls below 16 points; insets scale and keep the look of their trace.
TEST_F(PageTest, UpdatePageSize) {
  std::unique_ptr<Page> page = CreateGenericPage(false, 500, 700, 1);
  page->layouts[0].box.y = 90;
  UpdatePageSize(*page, 500, 700);
  EXPECT_EQ(page->layouts[0].box.y, 90);

  struct Case {
    bool is2D;
    int W, H;
    PageRect box;
  };
  const Case minimum[] = {
      {false, 20, 80, {3, 22, 16, 56}},
      {true, 100, 100, {40, 19, 23, 41}},
      {true, 60, 60, {7, 19, 16, 16}},
  };
  for (const Case& c : minimum) {
    SCOPED_TRACE(testing::Message() << (c.is2D ? "2D " : "1D ") << c.W << " x " << c.H);
    std::unique_ptr<Page> p = CreateGenericPage(c.is2D, 500, 700, 2);
    UpdatePageSize(*p, c.W, c.H);
    EXPECT_EQ(p->width, c.W);
    EXPECT_EQ(p->height, c.H);
    ExpectBox(p->layouts[0].box, c.box.x, c.box.y, c.box.width, c.box.height);
  }

  ASSERT_TRUE(SplitPlot(*page, 1));
  Layout before = page->layouts[1];
  before.threshold = page->layouts[1].threshold = 8;
  UpdatePageSize(*page, 1000, 1400);
  const Layout& inset = page->layouts[1];
  ExpectBox(inset.box, 2 * before.box.x, 2 * before.box.y, 2 * before.box.width, 2 * before.box.height);
  EXPECT_EQ(inset.mainscale, 2 * before.mainscale);
  EXPECT_EQ(inset.auxscale, 2 * before.auxscale);
  EXPECT_EQ(inset.Z, 2 * before.Z);
  EXPECT_EQ(inset.threshold, 4);

  // A sheet that had no size gives its insets no proportion to follow.
  std::unique_ptr<Page> empty = CreateGenericPage(false, 0, 0, 1);
  ASSERT_TRUE(SplitPlot(*empty, 2));
  const Layout old = empty->layouts[1];
  UpdatePageSize(*empty, 500, 700);
  ExpectBox(empty->layouts[1].box, old.box.x, old.box.y, old.box.width, old.box.height);
  EXPECT_EQ(empty->layouts[1].threshold, old.threshold);
}

// Splits of a 1D and a 2D plot on a 500 x 700 sheet (font 10): the plots share the old box.
TEST_F(PageTest, SplitPlotGeometry) {
  struct Case {
    bool is2D;
    int how;
    std::vector<PageRect> boxes;
    std::vector<float> auxscales;  // 2D only
  };
  const Case cases[] = {
      {false, 1, {{3, 29, 494, 319.5}, {3, 378.5, 494, 319.5}}, {}},
      {false, 2, {{3, 71, 242, 627}, {255, 71, 242, 627}}, {}},
      {false, 3, {{3, 71, 158, 627}, {171, 71, 158, 627}, {339, 71, 158, 627}}, {}},
      {true, 1, {{40, 19, 423, 310.5}, {40, 349.5, 423, 310.5}}, {463, 463}},
      {true, 2, {{40, 19, 196.5, 641}, {266.5, 19, 196.5, 641}}, {236.5, 463}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.is2D ? "2D" : "1D") << " how " << c.how);
    std::unique_ptr<Page> page = CreateGenericPage(c.is2D, 500, 700, 2);
    ASSERT_TRUE(SplitPlot(*page, c.how));
    ASSERT_EQ(page->layouts.size(), c.boxes.size());
    EXPECT_EQ(page->insetCount, c.boxes.size() - 1);
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      SCOPED_TRACE(i);
      const Layout& L = page->layouts[i];
      ExpectBox(L.box, c.boxes[i].x, c.boxes[i].y, c.boxes[i].width, c.boxes[i].height);
      if (!c.auxscales.empty()) {
        EXPECT_EQ(L.auxscale, c.auxscales[i]);
      }
      EXPECT_EQ((L.mode & kModeHideScaleUnit) != 0, i > 0);
    }
    if (c.how == 1) {
      EXPECT_EQ(page->layouts[1].mainscale, page->layouts[0].mainscale + (c.is2D ? 330.5f : 349.5f));
    }
  }
  std::unique_ptr<Page> page = CreateGenericPage(false, 500, 700, 1);
  EXPECT_FALSE(SplitPlot(*page, 0));
  EXPECT_FALSE(SplitPlot(*page, 4));
  EXPECT_EQ(page->layouts.size(), 1u);
}

TEST_F(PageTest, SplitOfAPlotWithThreeFragments) {
  std::unique_ptr<Page> page = CreateGenericPage(true, 500, 700, 2);
  Layout& M = page->layouts[0];
  SetAxis(M.X, 1, {1, 2, 4, 6, 8, 9});
  SetAxis(M.Y, 2, {10, 20, 30, 40});
  M.X.focus = 2;
  M.Y.focus = 1;
  ASSERT_TRUE(SplitPlot(*page, 3));
  ASSERT_EQ(page->layouts.size(), 3u);
  EXPECT_EQ(page->layouts[0].X.NumFrags, 3);
  for (size_t i = 1; i < 3; ++i) {
    const Layout& L = page->layouts[i];
    EXPECT_EQ(L.X.values, (std::vector<float>{1, 2}));
    EXPECT_EQ(L.Y.values, (std::vector<float>{10, 20}));
    EXPECT_EQ(L.X.NumFrags, 1);
    EXPECT_EQ(L.Y.NumFrags, 1);
    EXPECT_EQ(L.X.focus, 0);
    EXPECT_EQ(L.Y.focus, 0);
    EXPECT_EQ(L.X.index, 1);
    EXPECT_EQ(L.Y.index, 2);
  }
}

// The inset count is one byte: a split that would pass 255 insets is refused.
TEST_F(PageTest, SplitPlotStopsAt255Insets) {
  std::unique_ptr<Page> page = CreateGenericPage(false, 500, 700, 1);
  const Layout main = page->layouts[0];
  page->layouts.resize(255, main);
  page->insetCount = 254;
  EXPECT_FALSE(SplitPlot(*page, 3));
  EXPECT_EQ(page->insetCount, 254);
  EXPECT_EQ(page->layouts.size(), 255u);
  EXPECT_TRUE(SplitPlot(*page, 1));
  EXPECT_EQ(page->insetCount, 255);
  EXPECT_FALSE(SplitPlot(*page, 1));
  EXPECT_EQ(page->insetCount, 255);
  EXPECT_EQ(page->layouts.size(), 256u);
}

TEST_F(PageTest, RotateAndRemoveInsets) {
  auto order = [](const Page& p) {
    std::vector<float> v;
    for (const Layout& L : p.layouts) v.push_back(L.threshold);
    return v;
  };
  std::unique_ptr<Page> page = CreateGenericPage(false, 500, 700, 1);
  RotateInsets(*page, '7');
  EXPECT_EQ(page->insetMode, 0);  // no inset: nothing moves, no inset mode
  page->insetMode = 1;
  RotateInsets(*page, '8');
  EXPECT_EQ(page->insetMode, 0);

  ASSERT_TRUE(SplitPlot(*page, 3));
  for (size_t i = 0; i < 3; ++i) page->layouts[i].threshold = static_cast<float>(i + 1);
  RotateInsets(*page, '7');
  EXPECT_EQ(order(*page), (std::vector<float>{2, 3, 1}));
  EXPECT_EQ(page->insetMode, 1);
  RotateInsets(*page, '9');
  RotateInsets(*page, '9');
  EXPECT_EQ(order(*page), (std::vector<float>{3, 1, 2}));
  RotateInsets(*page, '8');
  EXPECT_EQ(page->insetMode, 0);
  RotateInsets(*page, '8');
  EXPECT_EQ(page->insetMode, 1);

  // In inset mode only the first layout goes; the mode ends with the last inset.
  RemoveInsets(*page);
  EXPECT_EQ(order(*page), (std::vector<float>{1, 2}));
  EXPECT_EQ(page->insetCount, 1);
  EXPECT_EQ(page->insetMode, 1);
  RemoveInsets(*page);
  EXPECT_EQ(order(*page), (std::vector<float>{2}));
  EXPECT_EQ(page->insetCount, 0);
  EXPECT_EQ(page->insetMode, 0);
  RemoveInsets(*page);
  EXPECT_EQ(page->layouts.size(), 1u);

  // Outside inset mode every inset goes and the main plot stays.
  ASSERT_TRUE(SplitPlot(*page, 3));
  RemoveInsets(*page);
  EXPECT_EQ(order(*page), (std::vector<float>{2}));
  EXPECT_EQ(page->insetCount, 0);
}

TEST_F(PageTest, PageClone) {
  std::unique_ptr<Page> page = CreateGenericPage(true, 500, 700, 2);
  SetAxis(page->layouts[0].X, 1, {1, 2, 4, 6, 8, 9});
  SetAxis(page->layouts[0].Y, 2, {10, 20, 30, 40});
  page->layouts[0].X.focus = 2;
  page->layouts[0].Y.focus = 1;
  ASSERT_TRUE(SplitPlot(*page, 2));
  page->insetMode = 1;
  page->font = "Helvetica";

  std::unique_ptr<Page> full = PageClone(*page, false);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->insetMode, 0);
  EXPECT_EQ(full->insetCount, 1);
  EXPECT_EQ(full->font, "Helvetica");
  ASSERT_EQ(full->layouts.size(), 2u);
  EXPECT_EQ(full->layouts[0].X.values, page->layouts[0].X.values);
  EXPECT_EQ(full->layouts[0].X.focus, 2);

  std::unique_ptr<Page> main = PageClone(*page, true);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->insetCount, 0);
  ASSERT_EQ(main->layouts.size(), 1u);
  EXPECT_EQ(main->layouts[0].X.values, (std::vector<float>{1, 2}));
  EXPECT_EQ(main->layouts[0].Y.values, (std::vector<float>{10, 20}));
  EXPECT_EQ(main->layouts[0].X.NumFrags, 1);
  EXPECT_EQ(main->layouts[0].X.focus, 0);
  EXPECT_EQ(main->layouts[0].Y.focus, 0);
  EXPECT_EQ(main->width, 500);
  EXPECT_EQ(main->color2, page->color2);

  DisposePage(std::move(main));
  DisposePage(nullptr);
  DisposeLayout(full->layouts[1]);
  EXPECT_TRUE(full->layouts[1].X.values.empty());
  EXPECT_EQ(full->layouts[1].X.NumFrags, 0);
}

namespace {

// A spectrum with the given frames on dimensions 1-3 (pts 0: absent).
std::unique_ptr<Spectrum> MakeSpectrum(int8_t x, int8_t y, int8_t z) {
  auto s = std::make_unique<Spectrum>();
  s->Xindex = x;
  s->Yindex = y;
  s->Zindex = z;
  s->frame[0].pts = 1;
  s->frame[1] = NMRFrame{512, 10, -1, 500};    // 1H, -1 .. 9 ppm
  s->frame[2] = NMRFrame{128, 160, 10, 125};   // 13C, 10 .. 170 ppm
  s->frame[3] = NMRFrame{32, 30, 100, 50};     // 15N, 100 .. 130 ppm
  return s;
}

}  // namespace

TEST_F(PageTest, FitPageToSpectrum) {
  // A new page shows the full window and gives the spectrum the page colours.
  std::unique_ptr<Spectrum> s1 = MakeSpectrum(1, 0, 0);
  std::unique_ptr<Page> page = CreateGenericPage(false, 500, 700, 1);
  page->color1 = RGBColor{65535, 0, 0};
  EXPECT_EQ(FitPageToSpectrum(*page, *s1), 0);
  EXPECT_EQ(page->layouts[0].X.index, 1);
  EXPECT_EQ(page->layouts[0].X.values, (std::vector<float>{-1, 9}));
  EXPECT_TRUE(page->layouts[0].Y.values.empty());
  EXPECT_EQ(s1->color[0], (Color{1, 0, 0, 1}));
  EXPECT_EQ(s1->color[1], ColorFromRGB(page->color2));

  // A zoom beyond the window is clipped.
  SetAxis(page->layouts[0].X, 1, {-3, 2, 4, 12});
  FitPageToSpectrum(*page, *s1);
  EXPECT_EQ(page->layouts[0].X.values, (std::vector<float>{-1, 2, 4, 9}));

  // After a transposition the axes of every layout change places and keep their zoom.
  std::unique_ptr<Page> p2 = CreateGenericPage(true, 500, 700, 2);
  ASSERT_TRUE(SplitPlot(*p2, 1));
  for (Layout& L : p2->layouts) {
    SetAxis(L.X, 1, {2, 3});
    SetAxis(L.Y, 2, {50, 60, 100, 120});
  }
  std::unique_ptr<Spectrum> t = MakeSpectrum(2, 1, 0);
  FitPageToSpectrum(*p2, *t);
  for (const Layout& L : p2->layouts) {
    EXPECT_EQ(L.X.index, 2);
    EXPECT_EQ(L.X.values, (std::vector<float>{50, 60, 100, 120}));
    EXPECT_EQ(L.Y.index, 1);
    EXPECT_EQ(L.Y.values, (std::vector<float>{2, 3}));
  }

  // A dimension the layout does not show gets its full window; the plane is clamped into the
  // third dimension and the main plot's plane becomes the displayed one.
  std::unique_ptr<Spectrum> s3 = MakeSpectrum(1, 3, 2);
  s3->level = 0;
  FitPageToSpectrum(*p2, *s3);
  const Layout& M = p2->layouts[0];
  EXPECT_EQ(M.Y.index, 3);
  EXPECT_EQ(M.Y.values, (std::vector<float>{100, 130}));
  EXPECT_EQ(M.Z, 170);
  EXPECT_EQ(s3->offset, 0);  // the highest ppm is plane 0
  p2->layouts[0].Z = 90;
  FitPageToSpectrum(*p2, *s3);
  EXPECT_EQ(s3->offset, 512 * 32 * ValidIndex(s3->frame[2], 90));
  EXPECT_GT(s3->offset, 0);
  s3->level = 2;  // Z still in the time domain
  FitPageToSpectrum(*p2, *s3);
  EXPECT_EQ(s3->offset, 0);
}

TEST_F(PageTest, ReReferencingShiftsLimitsAndRegions) {
  std::unique_ptr<Page> page = CreateGenericPage(true, 500, 700, 3);
  ASSERT_TRUE(SplitPlot(*page, 1));
  for (Layout& L : page->layouts) {
    SetAxis(L.X, 1, {1, 2, 4, 6});
    SetAxis(L.Y, 2, {10, 20});
    L.Z = 110;
  }
  ShiftPageValues(*page, 1, 0.5);
  ShiftPageValues(*page, 2, -1);
  ShiftPageValues(*page, 3, 2);
  for (const Layout& L : page->layouts) {
    EXPECT_EQ(L.X.values, (std::vector<float>{1.5, 2.5, 4.5, 6.5}));
    EXPECT_EQ(L.Y.values, (std::vector<float>{9, 19}));
    EXPECT_EQ(L.Z, 112);
  }
  // In 1D, Z is the height of the integral curves in points, not a ppm.
  std::unique_ptr<Page> p1 = CreateGenericPage(false, 500, 700, 1);
  SetAxis(p1->layouts[0].X, 1, {1, 2});
  ShiftPageValues(*p1, 2, 3);
  EXPECT_EQ(p1->layouts[0].Z, 15);
  EXPECT_EQ(p1->layouts[0].X.values, (std::vector<float>{1, 2}));

  IntegralRegion r;
  r.xHigh = 2, r.xLow = 1, r.yHigh = 20, r.yLow = 10, r.zHigh = 130, r.zLow = 100;
  const int8_t from[3] = {1, 2, 3}, to[3] = {2, 3, 1};
  TransposeIntegral(r, from, to);
  EXPECT_EQ(r.xHigh, 20);
  EXPECT_EQ(r.xLow, 10);
  EXPECT_EQ(r.yHigh, 130);
  EXPECT_EQ(r.yLow, 100);
  EXPECT_EQ(r.zHigh, 2);
  EXPECT_EQ(r.zLow, 1);
  // A 2D permutation stops at the missing third dimension and leaves Z alone.
  const int8_t from2[3] = {1, 2, 0}, to2[3] = {2, 1, 0};
  TransposeIntegral(r, from2, to2);
  EXPECT_EQ(r.xHigh, 130);
  EXPECT_EQ(r.yHigh, 20);
  EXPECT_EQ(r.zHigh, 2);

  ShiftIntegral(r, 2, 0.25);
  EXPECT_EQ(r.yHigh, 20.25);
  EXPECT_EQ(r.yLow, 10.25);
  EXPECT_EQ(r.xHigh, 130);
  EXPECT_EQ(r.zHigh, 2);
  ShiftIntegral(r, 5, 1);  // no pair starts there
  EXPECT_EQ(r.zLow, 1);
}

TEST_F(PageTest, Skewness) {
  std::unique_ptr<Page> page = CreateGenericPage(true, 500, 700, 1);  // stacked plot
  Layout& L = page->layouts[0];
  L.box = {40, 20, 400, 600};
  L.auxscale = 500;  // the topmost trace ends 60 points right of the box
  EXPECT_DOUBLE_EQ(Skewness(L, 20), 0);
  EXPECT_DOUBLE_EQ(Skewness(L, 320), 30);
  EXPECT_DOUBLE_EQ(Skewness(L, 620), 60);
  L.mode = (L.mode & ~kPlotModeMask) | kContourMap;
  EXPECT_EQ(Skewness(L, 620), 0);
  L.mode = (L.mode & ~kPlotModeMask) | kWhiteWashed;
  L.box.height = 0;
  EXPECT_EQ(Skewness(L, 620), 0);
}
