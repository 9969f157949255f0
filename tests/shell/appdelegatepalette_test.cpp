// Window placement beside the tool palette and the palette's buttons.
#include <gtest/gtest.h>

#include "core/spectrum.h"
#include "platform/userdefaults.h"
#include "shell/palettegeometry.h"

namespace {

void ExpectRect(const PageRect& r, double x, double y, double w, double h) {
  EXPECT_DOUBLE_EQ(r.x, x);
  EXPECT_DOUBLE_EQ(r.y, y);
  EXPECT_DOUBLE_EQ(r.width, w);
  EXPECT_DOUBLE_EQ(r.height, h);
}

}  // namespace

// The larger free strip beside the palette wins. For the centred palette, left and right are both
// 450 x 800 = 360000, against 1000 x 350 = 350000 above and below, so a side wins, and the left
// one on the tie. In the last case the right strip, 800 x 800, equals the strip above, 1000 x 640,
// and the side is kept.
TEST(AppDelegatePalette, SubtractPalette) {
  const PageRect screen{0, 0, 1000, 800};
  struct Case {
    const char* what;
    PageRect palette;
    PageRect expected;
  };
  const Case cases[] = {
      {"at the left: the space to its right, full height", {0, 300, 100, 400}, {100, 0, 900, 800}},
      {"at the right", {900, 300, 100, 400}, {0, 0, 900, 800}},
      {"centred: the left side on a tie", {450, 350, 100, 100}, {0, 0, 450, 800}},
      {"a wide bar at the top: the strip below", {0, 700, 1000, 100}, {0, 0, 1000, 700}},
      {"a wide bar at the bottom: the strip above", {0, 0, 1000, 100}, {0, 100, 1000, 700}},
      {"equal areas: the side strip", {0, 0, 200, 160}, {200, 0, 800, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageRect r = SubtractPalette(screen, c.palette);
    ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

// Mode 1 halves the width, so the second window starts at 100 + 450 = 550. Mode 0 halves the
// height, and the front window takes the half that starts at y = 0.
TEST(AppDelegatePalette, TileRects) {
  const PageRect space{100, 0, 900, 800};
  auto [front, second] = TileRects(space, 1);
  ExpectRect(front, 100, 0, 450, 800);
  ExpectRect(second, 550, 0, 450, 800);
  std::tie(front, second) = TileRects(space, 0);
  ExpectRect(front, 100, 0, 900, 400);
  ExpectRect(second, 100, 400, 900, 400);
}

// With nothing stored, or a value of the wrong type, the corner reads as left 0, top 8192. The
// braces give top before left, so {640, 12} must come back as top 640.
TEST(AppDelegatePalette, CornerFromTheDefaults) {
  DefaultsStore defaults;
  PaletteCorner c = ReadPaletteCorner(defaults);
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 8192);
  defaults.setString("iDashboard_TopLeft", "wrong");
  EXPECT_EQ(ReadPaletteCorner(defaults).top, 8192);
  WritePaletteCorner(defaults, {640, 12});
  c = ReadPaletteCorner(defaults);
  EXPECT_EQ(c.top, 640);
  EXPECT_EQ(c.left, 12);
}

// No spectrum disables the listed buttons. The complex case is a default Spectrum, with neither
// level 1 nor kSpecReal set.
TEST(AppDelegatePalette, ButtonsFollowTheSpectrum) {
  Spectrum timeDomain, complex, real;
  timeDomain.level = 1;
  real.flags = kSpecReal;
  struct Case {
    int tag;
    bool none, timeDomain, complex, real;
  };
  const Case cases[] = {
      {602, false, true, false, false},  {609, false, false, true, false}, {611, false, false, true, true},
      {855, false, false, true, true},   {63232, false, false, true, true}, {700, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(PaletteButtonEnabled(c.tag, nullptr), c.none);
    EXPECT_EQ(PaletteButtonEnabled(c.tag, &timeDomain), c.timeDomain);
    EXPECT_EQ(PaletteButtonEnabled(c.tag, &complex), c.complex);
    EXPECT_EQ(PaletteButtonEnabled(c.tag, &real), c.real);
  }
}
