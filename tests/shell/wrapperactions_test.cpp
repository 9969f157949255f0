// Page deletion, the show/hide and plot-mode toggles and the window's proportions, on small
// documents built record by record.
#include <gtest/gtest.h>

#include <memory>

#include "document/nmrdocument.h"
#include "shell/wrapperactions.h"
#include "shell/wrapperhooks.h"

namespace {

// Builds a document whose pages carry the font sizes 50, 51, 52 and so on. Slot 0 of the page list
// is left empty because pages count from 1, and page 1 starts as the current one.
std::unique_ptr<NMRdocument> PagedDocument(int pages, bool twoD = false) {
  auto doc = std::make_unique<NMRdocument>();
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->Yindex = twoD ? 2 : 0;
  for (int d = 1; d <= 2; ++d) s->frame[d] = {64, 10, 0, 500};
  s->Rdata.assign(twoD ? 64 * 64 : 64, 1.f);
  s->buffer.assign(64, 1.f);
  doc->spectrum = std::move(s);
  doc->fid = std::make_unique<FID>();
  doc->fid->frame[1].pts = doc->fid->frame[2].pts = 64;
  doc->fid->Xindex = 1;
  doc->fid->Yindex = twoD ? 2 : 0;
  doc->pageWidth = 600;
  doc->pageHeight = 400;
  doc->plan.emplace();
  doc->pages.emplace_back();
  for (int p = 0; p < pages; ++p) {
    auto page = CreateGenericPage(twoD, 600, 400, twoD ? 2 : 1);
    page->fontSize = static_cast<uint8_t>(50 + p);  // tells the pages apart
    doc->pages.push_back(std::move(page));
  }
  doc->pageNumber = 1;
  doc->page = doc->pages[1].get();
  return doc;
}

// Lists the surviving pages by their font sizes, starting at slot 1 to pass over the empty slot,
// which must not be dereferenced.
std::vector<int> Fonts(const NMRdocument& doc) {
  std::vector<int> f;
  for (size_t i = 1; i < doc.pages.size(); ++i) f.push_back(doc.pages[i]->fontSize);
  return f;
}

// In the first case pages 50, 51, 52 and 53 exist and the third is current. Deleting those before
// it leaves 52 and 53, and the current page, still 52, is now number 1.
TEST(WrapperActions, DeletingPages) {
  struct Case {
    int pages, current;
    int tag;  // 303 before, 305 after, 0 this page
    std::vector<int> left;
    int currentAfter;
  };
  const Case cases[] = {
      {4, 3, 303, {52, 53}, 1},
      {4, 2, 305, {50, 51}, 2},
      {4, 4, 305, {50, 51, 52, 53}, 4},  // nothing after the last page
      {3, 2, 0, {50, 52}, 2},
      {3, 3, 0, {50, 51}, 2},             // the last page: the previous one becomes current
  };
  for (const Case& c : cases) {
    auto doc = PagedDocument(c.pages);
    // The number and the pointer describe the same page and have to be set together; the last
    // check of the loop makes sure the command kept them in step.
    doc->pageNumber = static_cast<int16_t>(c.current);
    doc->page = doc->pages[static_cast<size_t>(c.current)].get();
    if (c.tag)
      DeletePagesCommand(*doc, c.tag);
    else
      DeletePageCommand(*doc);
    SCOPED_TRACE(std::to_string(c.tag) + " on page " + std::to_string(c.current));
    EXPECT_EQ(Fonts(*doc), c.left);
    EXPECT_EQ(doc->pageNumber, c.currentAfter);
    EXPECT_EQ(doc->page, doc->pages[static_cast<size_t>(doc->pageNumber)].get());
  }
}

// The page list must not become empty. A font size other than 50 shows that the old page was
// replaced rather than kept, and the replacement still has a 2D layout.
TEST(WrapperActions, DeletingTheOnlyPageLeavesAGenericOne) {
  auto doc = PagedDocument(1, true);
  DeletePageCommand(*doc);
  ASSERT_EQ(NumberOfPages(*doc), 1);
  EXPECT_EQ(doc->pageNumber, 1);
  ASSERT_EQ(doc->page, doc->pages[1].get());
  EXPECT_NE(doc->page->fontSize, 50);
  EXPECT_TRUE(doc->page->layouts.front().is2D());
}

TEST(WrapperActions, ShowHideAndPlotModeKeepTheOtherBits) {
  auto doc = PagedDocument(1, true);
  Layout& main = doc->page->layouts.front();
  // Starts with the integral values in their hidden state and a stacked plot, so that each command
  // has unrelated bits it could damage.
  main.mode = kModeIntegralValuesHidden | kModeNotes | kModeGrid | kStackedPlot;
  doc->selectionState = 2;
  ShowHideCommand(*doc, 505);
  EXPECT_EQ(main.mode & (kModeIntegralValues | kModeIntegralValuesHidden), kModeIntegralValues);
  ShowHideCommand(*doc, 514);  // the notes hidden: the notes are no longer selected
  EXPECT_FALSE(main.mode & kModeNotes);
  EXPECT_EQ(doc->selectionState, 0);
  ShowHideCommand(*doc, 599);  // toggles nothing
  EXPECT_EQ(main.mode, kModeIntegralValues | kModeGrid | kStackedPlot);
  // Each tag must replace the previous plot mode instead of adding to it: going from 1 to 2 must
  // not give 3. The second check masks the plot mode out and compares everything else.
  for (auto [tag, mode] : {std::pair{406, 1u}, {407, 2u}, {409, 4u}, {411, 6u}, {116, 0u}}) {
    PlotModeCommand(*doc, tag);
    EXPECT_EQ(main.plotMode(), mode) << tag;
    EXPECT_EQ(main.mode & ~uint32_t(kPlotModeMask), kModeIntegralValues | kModeGrid);
  }
}

TEST(WrapperActions, ResizeKeepsThePageProportionsUnlessFreeSize) {
  auto doc = PagedDocument(1);
  doc->pageWidth = 842;
  doc->pageHeight = 595;
  // The page ratio is 842 / 595, about 1.415. A proposal of 1000 by 500 therefore allows at most
  // about 707.6 by 500, and 400 by 900 at most about 400 by 282.7; the result may not exceed the
  // proposal in either direction.
  for (ContentSize proposed : {ContentSize{1000, 500}, ContentSize{400, 900}, ContentSize{121, 101}}) {
    ContentSize got = ConstrainedContentSize(*doc, proposed);
    EXPECT_NEAR(got.width / got.height, 842.0 / 595.0, 1e-9);
    EXPECT_LE(got.width, proposed.width + 1e-9);
    EXPECT_LE(got.height, proposed.height + 1e-9);
  }
  doc->flags |= kDocFreeSize;
  ContentSize free = ConstrainedContentSize(*doc, {1000, 500});
  EXPECT_EQ(free.width, 1000);
  EXPECT_EQ(free.height, 500);
}

}  // namespace
