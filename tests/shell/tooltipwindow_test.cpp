/*
 * Creates a tooltip over the point (400, 300) and checks that it is 4 pixels wider than its text,
 * centred on the point and resting on it with its lower edge. A new value must then resize it
 * around the same centre and lower edge.
 */
#include "shell/tooltipwindow.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "tests/shell/shelltest.h"

namespace {

TEST(TooltipWindow, SizedToItsTextCentredOverThePoint) {
  EnsureApplication();
  auto* tip = new TooltipWindow("7.262 ppm  1234.5 Hz", QPoint(400, 300));
  QFontMetrics metrics(tip->font());
  QRect g = tip->geometry();
  EXPECT_EQ(g.width(), metrics.horizontalAdvance("7.262 ppm  1234.5 Hz") + 4);
  EXPECT_EQ(g.height(), metrics.height());
  EXPECT_NEAR(g.left() + g.width() / 2.0, 400, 1);
  // top plus height is used because QRect::bottom() is one pixel less, for historical reasons.
  EXPECT_EQ(g.top() + g.height(), 300);
  EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(tip->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_NEAR(tip->windowOpacity(), 0.9, 0.01);  // kept in 8 bits

  // Whole pixels round the centre of an odd width, hence the tolerance of 1 below.
  int centre = g.left() + g.width() / 2;
  tip->setValue(12.5);
  QRect h = tip->geometry();
  EXPECT_EQ(tip->text(), "12.5");
  EXPECT_EQ(h.width(), metrics.horizontalAdvance("12.5") + 4);
  EXPECT_NEAR(h.left() + h.width() / 2, centre, 1);
  EXPECT_EQ(h.top() + h.height(), 300);
  QPoint topLeft;
  EXPECT_EQ(tip->stringAndPosition(topLeft), "12.5");
  EXPECT_EQ(topLeft, h.topLeft());
  tip->close();  // deletes itself
  EndOfEvent();
}

}  // namespace
