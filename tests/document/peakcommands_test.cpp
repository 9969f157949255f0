// Peak picking commands: 1D over the visible fragments with its floor and y-mark threshold, and
// the clicks of the 2D peak tool.
#include <gtest/gtest.h>

#include <cmath>

#include "document/brokenaxis.h"
#include "document/peakcommands.h"
#include "platform/userdefaults.h"
#include "tests/document/windowdocument.h"

namespace {

double Largest(const Spectrum& s) {
  double m = 0;
  for (float v : s.Rdata) m = std::max(m, std::fabs(double(v)));
  return m;
}

struct MemoryDefaults {
  MemoryDefaults() { InstallStandardUserDefaults(std::make_unique<DefaultsStore>()); }
  ~MemoryDefaults() { InstallStandardUserDefaults(nullptr); }
};

}  // namespace

// Both lines over the whole window; a y mark between their heights keeps only the larger; a
// fragment that leaves the larger out of sight picks only the other.
TEST(DoPeakPicking, ThresholdsAndFragments) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  const double largest = Largest(*t->spectrum);
  t.main().threshold = static_cast<float>(largest / (0.8 * t.main().box.height));
  t.select(10, -1);
  EXPECT_TRUE(DoPeakPicking(*t, false, 0));
  ASSERT_EQ(t->peaks.count(), 2u);
  EXPECT_NEAR(t->peaks.values[0], 1.7, 0.01);
  EXPECT_NEAR(t->peaks.values[1], 6.7, 0.01);
  EXPECT_TRUE(t.main().mode & kModeFrequencies);
  EXPECT_FALSE(DoPeakPicking(*t, false, 0)) << "picked again: the same peaks";

  t->peaks = {};
  t->yMarks = {0.7 * largest};
  t.select(10, -1);
  DoPeakPicking(*t, false, 0);
  ASSERT_EQ(t->peaks.count(), 1u);
  EXPECT_NEAR(t->peaks.values[0], 6.7, 0.01);

  t->peaks = {};
  t->yMarks.clear();
  ZoomSingleAxis(t.main().X, -1, 5);
  t.select(10, -1);
  DoPeakPicking(*t, false, 0);
  ASSERT_EQ(t->peaks.count(), 1u);
  EXPECT_NEAR(t->peaks.values[0], 1.7, 0.01);
}

// 2D clicks: a click adds the largest point of its box, a click on it removes it; the double
// click removes what its first click added, and only in that document.
TEST(Do2dPeakPicking, ClicksAndDoubleClicks) {
  MemoryDefaults defaults;
  WindowDocument t(CrossPeaks), other(CrossPeaks);
  ASSERT_TRUE(t.doc && other.doc);
  int dialogs = 0;
  t.hooks->ppDialog = [&](NMRdocument&, PeakPicking2DOptions& o) {
    ++dialogs;
    o.action = 2;
  };
  for (WindowDocument* w : {&t, &other}) w->main().threshold = static_cast<float>(Largest(*(*w)->spectrum) / 40);
  const double x = 4.7 + 1000.0 / 500, y = 4.7 - 700.0 / 500;
  auto click = [&](WindowDocument& w, int action) {
    w.select(x + 0.2, x - 0.2, y + 0.2, y - 0.2);
    Do2dPeakPicking(*w, action);
  };
  click(other, 7);
  ASSERT_EQ(other->peaks.count(), 1u);
  click(t, 7);
  ASSERT_EQ(t->peaks.count(), 1u);
  EXPECT_EQ(t->peaks.perPeak, 2);
  EXPECT_NEAR(t->peaks.values[0], x, 0.1);
  EXPECT_NEAR(t->peaks.values[1], y, 0.1);
  EXPECT_TRUE(t.main().mode & kModeFrequencies);
  click(t, 5);
  EXPECT_EQ(t->peaks.count(), 0u) << "the double click's first click left nothing";
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(t.main().mode & kModeFrequencies);
  EXPECT_EQ(other->peaks.count(), 1u);

  click(t, 7);
  click(t, 7);
  EXPECT_EQ(t->peaks.count(), 0u) << "a click on a peak removes it";
  click(t, 7);
  other.doc.reset();  // disposed: its memory of the click goes with it
  click(t, 5);
  EXPECT_EQ(t->peaks.count(), 0u);

  t.select(10000, -10000, 10000, -10000);
  Do2dPeakPicking(*t, 6);
  EXPECT_EQ(t->peaks.count(), 3u) << "a drag adds every peak of its box";
  t.select(x + 0.2, x - 0.2, y + 0.2, y - 0.2);
  Do2dPeakPicking(*t, 3);
  EXPECT_EQ(t->peaks.count(), 2u);
  Do2dPeakPicking(*t, 1);
  EXPECT_EQ(t->peaks.count(), 0u);
}
