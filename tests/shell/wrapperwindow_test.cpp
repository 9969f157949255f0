// The document window: its tagged menus validated before they show and before an item runs, the
// page submenu, the close question, and the page proportions kept while resizing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

#include "document/nmrdocument.h"
#include "shell/tags.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

// Builds a small one-dimensional document. pages[0] is left empty on purpose, so pages are counted
// from 1 and pages[1] is the current one. The argument must therefore be at least 1, or pages[1]
// would be read past the end.
std::unique_ptr<NMRdocument> OneDDocument(int pages) {
  auto doc = std::make_unique<NMRdocument>();
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->frame[1] = {64, 10, 0, 500};
  s->Rdata.assign(64, 1.f);
  doc->spectrum = std::move(s);
  doc->fid = std::make_unique<FID>();
  doc->plan.emplace();
  doc->pageWidth = 600;
  doc->pageHeight = 400;
  doc->pages.emplace_back();
  for (int p = 0; p < pages; ++p) doc->pages.push_back(CreateGenericPage(false, 600, 400, 1));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  return doc;
}

// Matches the exact title among the top-level actions of the menu bar. The result is null for an
// unknown title, so tests check it before use.
QMenu* MenuOf(Wrapper& w, const QString& name) {
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == name) return a->menu();
  return nullptr;
}

class WrapperWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    previous_ = InstallWrapperHooks({});
  }
  void TearDown() override {
    // Lets pending window deletions run while the test's own hooks are still installed; only then
    // do the saved ones return.
    EndOfEvent();
    InstallWrapperHooks(std::move(previous_));
  }
  WrapperHooks previous_;
};

TEST_F(WrapperWindow, PageSubmenuFollowsThePagesAndRefusedItemsDoNothing) {
  auto doc = OneDDocument(3);
  // The window takes ownership in adopt(), so the test keeps a raw pointer, which is good only
  // while the window lives.
  NMRdocument* d = doc.get();
  auto* w = new Wrapper(d);
  w->adopt(std::move(doc));
  QMenu* pages = MenuOf(*w, "Page");
  ASSERT_TRUE(pages);
  w->validateMenu(pages);
  QList<QAction*> items = pages->actions();
  ASSERT_EQ(items.size(), kPageMenuFixedItems + 3);
  EXPECT_EQ(items.back()->text(), "Page 3");
  EXPECT_EQ(TagOf(items.back()), 353);
  // Page entries come after the fixed ones, so this index is page 1, the current page.
  EXPECT_TRUE(items[kPageMenuFixedItems]->isChecked());
  // Fewer pages: the submenu shrinks.
  d->pages.pop_back();
  w->validateMenu(pages);
  EXPECT_EQ(pages->actions().size(), kPageMenuFixedItems + 2);
  // Time-domain data: a transformed-only item is disabled and refused from its shortcut too.
  d->spectrum->level = 1;
  QAction* values = w->actionWithTag(505);
  ASSERT_TRUE(values);
  w->validateMenu(MenuOf(*w, "View"));
  EXPECT_FALSE(values->isEnabled());
  EXPECT_FALSE(w->trigger(505));
  EXPECT_FALSE(d->page->layouts.front().mode & kModeIntegralValues);
  d->spectrum->level = 0;
  // The action was last left disabled and no menu is validated in between, so success here shows
  // that trigger() checks the item afresh.
  EXPECT_TRUE(w->trigger(505));
  EXPECT_TRUE(d->page->layouts.front().mode & kModeIntegralValues);
  w->QMainWindow::close();
}

TEST_F(WrapperWindow, ClosingAChangedDocumentAsksAndCancelKeepsTheWindow) {
  int saves = 0;
  WrapperHooks h;
  // Reduces the document to its number of integrals, so adding one integral below is enough to
  // make it count as changed.
  h.documentProperty = [](NMRdocument& d) -> std::optional<PValue> {
    return PValue::Integer(static_cast<int64_t>(d.integrals.size()));
  };
  h.saveDocument = [&](NMRdocument&) { return ++saves, true; };
  InstallWrapperHooks(std::move(h));
  auto doc = OneDDocument(1);
  NMRdocument* d = doc.get();
  // The QPointer turns null when the window is deleted, which is how the test tells a closed
  // window from a kept one.
  QPointer<Wrapper> w = new Wrapper(d);
  w->adopt(std::move(doc));
  w->show();
  int asked = 0;
  CloseAnswer answer = CloseAnswer::Cancel;
  w->answerQuestion = [&](const CloseQuestion& q) {
    ++asked;
    EXPECT_EQ(q.action, CloseAction::Ask);
    return answer;
  };
  d->integrals.push_back({});
  EXPECT_FALSE(w->QMainWindow::close());
  // Gives a deferred deletion its chance to run; without it the next check would pass even if the
  // window were about to go.
  EndOfEvent();
  ASSERT_TRUE(w);
  EXPECT_EQ(asked, 1);
  // Ctrl+S writes; the saved document then closes without a question.
  EXPECT_TRUE(w->trigger(115));
  EXPECT_EQ(saves, 1);
  // The answer is still Cancel, so this close could not succeed if the question were asked again.
  EXPECT_TRUE(w->QMainWindow::close());
  EndOfEvent();
  EXPECT_FALSE(w);
  EXPECT_EQ(asked, 1);
}

TEST_F(WrapperWindow, ResizeKeepsThePageProportions) {
  auto doc = OneDDocument(1);
  NMRdocument* d = doc.get();
  auto* w = new Wrapper(d);
  w->adopt(std::move(doc));
  w->show();
  w->resize(900, 900);
  QSize c = w->centralWidget()->size();
  // The page is 600 by 400, a ratio of 1.5, so a central area 900 wide would be 600 high. The
  // central widget is measured rather than the window because the menu bar can take height of its
  // own.
  EXPECT_NEAR(c.width() / 1.5, c.height(), 1.0);
  d->flags |= kDocFreeSize;
  w->resize(500, 700);
  EXPECT_EQ(w->size(), QSize(500, 700));
  EXPECT_TRUE(w->minimumSize() == QSize(120, 100));
  w->QMainWindow::close();
}

}  // namespace

namespace {

TEST_F(WrapperWindow, RevertCancelChangesNothingAndRevertReopensTheFile) {
  std::vector<std::string> reopened;
  WrapperHooks h;
  h.processFile = [&](const std::string& path) { reopened.push_back(path); };
  InstallWrapperHooks(std::move(h));
  ScopedRecordingServices services;
  auto doc = OneDDocument(1);
  doc->fid->file = "/data/exp/1/fid";
  NMRdocument* d = doc.get();
  QPointer<Wrapper> w = new Wrapper(d);
  w->adopt(std::move(doc));
  w->setTitle("exp 1");
  w->show();
  std::string asked;
  bool answer = false;
  w->answerConfirm = [&](const std::string& message, const std::string&, const std::string& button) {
    asked = message + " / " + button;
    return answer;
  };
  d->integrals.push_back({});
  const std::vector<float> before = d->spectrum->Rdata;
  // True means the item ran, even though the user then declined.
  EXPECT_TRUE(w->trigger(113));
  EXPECT_EQ(asked, "Do you want to revert to the most recently saved revision of the document \"exp 1\"? / Revert");
  EndOfEvent();
  ASSERT_TRUE(w);
  EXPECT_EQ(d->integrals.size(), 1u);
  EXPECT_EQ(d->spectrum->Rdata, before);
  EXPECT_TRUE(reopened.empty());
  answer = true;
  EXPECT_TRUE(w->trigger(113));
  EndOfEvent();  // the window and its document are gone; the file opens again afterwards
  EXPECT_FALSE(w);
  // Reopening is posted work, so the path is recorded only once the queue is run, after the old
  // window has gone. From the deletion on, d dangles and must not be used.
  services->runPosted();
  EXPECT_EQ(reopened, std::vector<std::string>{"/data/exp/1/fid"});
}

}  // namespace
