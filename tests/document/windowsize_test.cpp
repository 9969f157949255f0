// Page area, zoom and window frame after a page set-up or a resize.
#include <gtest/gtest.h>

#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "tests/document/windowdocument.h"

namespace {

struct ScopedInputHooks {
  InputHooks previous = InstallInputHooks({});
  ~ScopedInputHooks() { InstallInputHooks(std::move(previous)); }
  InputHooks* operator->() { return &TheInputHooks(); }
};

}  // namespace

TEST(WindowSize, PaperScreenAndFreeSize) {
  ScopedInputHooks input;
  WindowDocument d;
  // No page set-up answers: free size with the window's content.
  EXPECT_TRUE(d->flags & kDocFreeSize);
  EXPECT_EQ(d->pageWidth, 600);
  EXPECT_EQ(d->pageHeight, 400);

  // A4 on a screen 700 points high: scaled to fit, top edge kept.
  d->flags &= ~kDocFreeSize;
  d.window.content = {100, 50, 600, 400};
  input->getAdjustedPageRect = [](NMRdocument&) { return PageRect{0, 0, 595, 842}; };
  input->availableSpace = [](const PageRect&) { return PageRect{0, 0, 1200, 700}; };
  AdjustWindow(*d);
  const double g = 700.0 / 842;
  EXPECT_FLOAT_EQ(d->zoom, static_cast<float>(g));
  EXPECT_EQ(d->pageWidth, 595);
  EXPECT_EQ(d->pageHeight, 842);
  EXPECT_EQ(d->page->width, 595);
  EXPECT_NEAR(d.window.content.height, 842 * g, 1e-9);
  EXPECT_NEAR(d.window.content.width, 595 * g, 1e-9);
  EXPECT_NEAR(d.window.content.y + d.window.content.height, 450, 1e-9);
  // A large screen: zoom 1.
  input->availableSpace = [](const PageRect&) { return PageRect{0, 0, 3000, 3000}; };
  AdjustWindow(*d);
  EXPECT_FLOAT_EQ(d->zoom, 1);
  // Resizing zooms by the larger ratio; a zero side does nothing.
  DoResize(*d, 297.5, 842);
  EXPECT_FLOAT_EQ(d->zoom, 1);
  DoResize(*d, 1190, 842);
  EXPECT_FLOAT_EQ(d->zoom, 2);
  DoResize(*d, 0, 500);
  EXPECT_FLOAT_EQ(d->zoom, 2);

  // A 10 x 10 set-up: free size.
  input->getAdjustedPageRect = [](NMRdocument&) { return PageRect{0, 0, 10, 10}; };
  d.window.content = {0, 0, 500, 300};
  AdjustWindow(*d);
  EXPECT_TRUE(d->flags & kDocFreeSize);
  EXPECT_FLOAT_EQ(d->zoom, 1);
  EXPECT_EQ(d->pageWidth, 500);
  EXPECT_EQ(d->page->height, 300);
  DoResize(*d, 640, 480);
  EXPECT_EQ(d->pageWidth, 640);
  EXPECT_EQ(d->page->width, 640);
  EXPECT_EQ(d->page->height, 480);
}
