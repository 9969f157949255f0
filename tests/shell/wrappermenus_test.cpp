// Menu validation of the document window over small documents built record by record.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "core/noterecord.h"
#include "core/plan.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/tool.h"
#include "shell/wrappervalidation.h"
#include "shell/wrapperactions.h"
#include "shell/wrapperhooks.h"
#include "shell/wrappertags.h"
#include "tests/support/testsupport.h"

namespace {

// Each value selects the records that Make sets differently. Failure traces print it as a number,
// from 0 for TimeDomain1D to 9 for Binned, so reordering the names changes how those traces read.
enum class Fixture { TimeDomain1D, Peaks1D, Integrals1D, Notes1D, TwoD, ThreeD, Extract, Simulated, EmptyBox, Binned };

// Gives each axis a single fragment from 0 to 10, which counts as full scale in the documents of
// Make: item 501 stays disabled until a test narrows the limits. Y is left empty in 1D.
Layout AxisLayout(bool twoD) {
  Layout l;
  l.X.values = {0, 10};
  l.X.NumFrags = 1;
  if (twoD) {
    l.Y.values = {0, 10};
    l.Y.NumFrags = 1;
  }
  return l;
}

// Builds the smallest document that validation can examine, with one page in slot 1 as the current
// page. The caller owns the result and may change it freely, since nothing is shared between two
// calls.
std::unique_ptr<NMRdocument> Make(Fixture f) {
  auto doc = std::make_unique<NMRdocument>();
  auto s = std::make_unique<Spectrum>();
  const bool twoD = f == Fixture::TwoD || f == Fixture::ThreeD || f == Fixture::Binned;
  s->Xindex = 1;
  s->Yindex = twoD ? 2 : 0;
  s->Zindex = f == Fixture::ThreeD ? 3 : 0;
  s->level = f == Fixture::TimeDomain1D ? 1 : 0;
  // X has 64 points and the other dimensions 32, so a 2D fixture is not square. Item 652 depends
  // on this: it is enabled for TwoD and disabled once a test sets Y to 64 points too.
  for (int d = 1; d <= 3; ++d) s->frame[d] = {d == 1 ? 64 : 32, 10, 0, 500};
  s->Rdata.assign(64 * 32, 1.f);
  // The imaginary part is present in all fixtures, which is why item 616 reads "Make Real" until a
  // test clears it.
  s->Idata.assign(64 * 32, 0.f);
  if (f == Fixture::Binned) s->flags |= kSpecComputed | kSpecReal;
  // A father spectrum is what sets Extract apart from Peaks1D; with it, items such as 603, 302 and
  // 351 are expected to be disabled.
  if (f == Fixture::Extract) s->father = std::make_unique<Spectrum>();
  doc->spectrum = std::move(s);
  doc->fid = std::make_unique<FID>();
  doc->fid->numberType = 2;
  doc->fid->tIndex = 1;
  if (f == Fixture::EmptyBox) doc->fid->flags |= kFIDNoFile;
  // Simulated alone has no plan. Tests that add plan steps dereference the plan, so they have to
  // use another fixture.
  if (f != Fixture::Simulated) doc->plan.emplace();
  doc->pages.emplace_back();  // no undo copy
  doc->pages.push_back(std::make_unique<Page>());
  doc->pages[1]->layouts.push_back(AxisLayout(twoD));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  if (f == Fixture::Peaks1D) doc->peaks.values = {5.f, 3.f};
  // The integral record makes the integral items available, while the mode bit supplies the tick
  // of item 505. Notes1D follows the same pattern with a note and item 514.
  if (f == Fixture::Integrals1D) {
    doc->integrals.push_back({});
    doc->page->layouts[0].mode |= kModeIntegralValues;
  }
  if (f == Fixture::Notes1D) {
    doc->notes.push_back(std::make_unique<Note>());
    doc->page->layouts[0].mode |= kModeNotes;
  }
  return doc;
}

// Every launcher installed with one that does nothing.
WrapperHooks AllLaunchers() {
  // Validation treats an empty hook as a missing launcher and disables its item, so even a
  // launcher that does nothing has to be installed here.
  WrapperHooks h;
  h.fixableSelection = [](NMRdocument&) { return true; };
  h.fixSelection = [] {};
  h.doubleView = [](bool) {};
  h.processSelection = [](NMRdocument&, int, int) {};
  // One lambda is assigned from right to left through the whole chain, which works because these
  // hooks accept the same callable. A hook with other parameters needs its own line.
  h.smoothInteractive = h.newDeconvolution = h.newJManager = h.newRelaxManager = h.qrDosy =
      h.diffusionCoeffDialog = h.monoExponentialDosy = h.startInadequate = h.originalParameters =
          h.setUserConstants = h.dynamicOnOff = h.openLaocoon = h.theoricListing = [](NMRdocument&) {};
  h.showRefDecDialog = [](NMRdocument&, double, double) {};
  h.doScales = h.launchFit = [](NMRdocument&, int) {};
  h.launchPlanning = [](NMRdocument&, bool) {};
  h.addNewFormat = [](const PValue&) {};
  h.fourierMultiplet = [](NMRdocument&, int, const PlanStep&, int32_t, double, double) {};
  h.overlayManager = [] {};
  h.theoricHasSelection = [](NMRdocument&) { return true; };
  // Sets the caller's flag through the reference and returns true in the same expression.
  h.canExchange = [](NMRdocument&, bool& on) { return on = true; };
  h.saveDocument = [](NMRdocument&) { return true; };
  h.processFile = [](const std::string&) {};
  return h;
}

// Installs the inert launchers around each test and restores the earlier hooks afterwards, so a
// test may replace or clear hooks without affecting the next one.
class WrapperMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = InstallWrapperHooks(AllLaunchers());
    // Starts from a copy of the current document hooks and replaces two of them, so the others
    // stay as they were.
    DocumentHooks d = Hooks();
    d.goForChange = [](NMRdocument&) {};
    d.toggleMiniatures = [](NMRdocument&) {};
    previousDoc_ = InstallDocumentHooks(std::move(d));
    // The tool is a global that a test may change. The table expects item 850 to be ticked, which
    // holds for tool 0.
    gTool = 0;
  }
  void TearDown() override {
    InstallWrapperHooks(std::move(previous_));
    InstallDocumentHooks(std::move(previousDoc_));
  }
  WrapperHooks previous_;
  DocumentHooks previousDoc_;
};

// One expected validation result. A tick of 0 means checkable but not ticked, which differs from
// -1, not checkable at all. The title is compared even when left out, so such a row expects an
// empty one.
struct Row {
  Fixture fixture;
  int tag;
  bool enabled;
  int tick;  // -1: no tick
  const char* title = "";
};

// Rows with the same tag and different fixtures show what decides a rule: item 651 is enabled for
// TwoD but not for ThreeD, and item 505 is ticked for Integrals1D but disabled for TimeDomain1D.
TEST_F(WrapperMenus, TagRulesOverFixtures) {
  using F = Fixture;
  const Row rows[] = {
      {F::TimeDomain1D, 601, true, -1}, {F::Peaks1D, 601, false, -1}, {F::TimeDomain1D, 622, true, -1},
      {F::TimeDomain1D, 505, false, 0}, {F::TimeDomain1D, 302, false, -1}, {F::TimeDomain1D, 851, false, 0},
      {F::TimeDomain1D, 857, true, 0}, {F::Peaks1D, 851, true, 0}, {F::TimeDomain1D, 501, false, -1},
      {F::Peaks1D, 501, false, -1},  // already at full scale
      {F::Peaks1D, 251, true, -1}, {F::TimeDomain1D, 251, false, -1}, {F::Peaks1D, 511, true, 0},
      {F::Peaks1D, 512, false, -1}, {F::Integrals1D, 252, true, -1}, {F::Integrals1D, 505, true, 1},
      {F::Integrals1D, 506, true, 0}, {F::Integrals1D, 509, true, -1}, {F::Peaks1D, 506, false, 0},
      {F::Notes1D, 513, true, 0}, {F::Notes1D, 514, true, 1}, {F::Peaks1D, 514, false, 0},
      {F::Peaks1D, 507, true, -1}, {F::TwoD, 507, false, -1}, {F::Peaks1D, 510, true, -1},
      {F::TwoD, 406, true, 0}, {F::TwoD, 405, true, 1}, {F::Peaks1D, 405, false, 1},
      {F::TwoD, 651, true, -1}, {F::TwoD, 652, true, -1}, {F::TwoD, 653, true, 0}, {F::ThreeD, 651, false, -1},
      {F::TwoD, 617, true, -1}, {F::Peaks1D, 617, false, -1}, {F::TwoD, 109, false, -1}, {F::ThreeD, 109, true, -1},
      {F::TwoD, 609, true, -1}, {F::ThreeD, 609, true, -1}, {F::Binned, 608, false, -1}, {F::Binned, 609, false, -1},
      {F::Binned, 611, false, -1}, {F::Binned, 614, true, -1}, {F::TwoD, 611, true, -1},
      {F::Peaks1D, 610, true, 0}, {F::Binned, 610, true, 0},
      {F::Peaks1D, 616, true, -1, "Make Real"}, {F::Binned, 616, true, -1, "Make Real"},
      {F::Peaks1D, 504, false, -1, "Remove Insets"}, {F::Peaks1D, 603, true, -1}, {F::Extract, 603, false, -1},
      {F::Extract, 302, false, -1}, {F::Extract, 351, false, 1}, {F::Peaks1D, 351, true, 1},
      {F::Extract, 858, false, 0}, {F::Peaks1D, 858, true, 0}, {F::Peaks1D, 850, true, 1},
      {F::Simulated, 703, true, -1}, {F::Peaks1D, 703, false, -1}, {F::Simulated, 706, false, -1},
      {F::Simulated, 708, true, 1}, {F::Peaks1D, 708, false, 0}, {F::Simulated, 254, false, -1},
      {F::EmptyBox, 113, false, -1}, {F::Peaks1D, 113, true, -1}, {F::Peaks1D, 114, true, 0},
      {F::Peaks1D, 713, false, -1}, {F::Peaks1D, 712, true, -1}, {F::TwoD, 712, false, -1},
      {F::Peaks1D, 604, false, -1}, {F::TwoD, 656, false, -1},
  };
  for (const Row& r : rows) {
    // A new document for each row keeps the rows independent of their order.
    auto doc = Make(r.fixture);
    WrapperItemState st = ValidateMenuTag(*doc, r.tag);
    SCOPED_TRACE("fixture " + std::to_string(static_cast<int>(r.fixture)) + " tag " + std::to_string(r.tag));
    EXPECT_EQ(st.enabled, r.enabled);
    EXPECT_EQ(st.checkable, r.tick >= 0);
    if (r.tick >= 0) {
      EXPECT_EQ(st.checked, r.tick == 1);
    }
    EXPECT_EQ(st.title, r.title);
  }
}

// Changes one document step by step and validates after each change. The steps accumulate, so an
// inserted step also affects the checks below it.
TEST_F(WrapperMenus, StateDependentRules) {
  auto doc = Make(Fixture::Peaks1D);
  // A region and a transform step for X: the multiplet simulator and reference deconvolution.
  doc->selectionState = 1;
  // The key names dimension 1, the X axis. Items 713 and 604 are disabled for a plain Peaks1D in
  // the table above; the region and this step together enable them.
  AddPlanStep(*doc->plan, PlanStep::Key(1, kFourierTransform));
  EXPECT_TRUE(ValidateMenuTag(*doc, 713).enabled);
  EXPECT_TRUE(ValidateMenuTag(*doc, 604).enabled);
  // Zoomed in: full scale is offered again.
  doc->page->layouts[0].X.values = {2, 8};
  EXPECT_TRUE(ValidateMenuTag(*doc, 501).enabled);
  // Insets: the title follows the inset mode.
  doc->page->layouts.push_back(AxisLayout(false));
  // A second layout on the page counts as an inset, although insetMode is still 0.
  EXPECT_EQ(ValidateMenuTag(*doc, 504).title, "Remove Insets");
  doc->page->insetMode = 1;
  WrapperItemState remove = ValidateMenuTag(*doc, 504);
  EXPECT_TRUE(remove.enabled);
  EXPECT_EQ(remove.title, "Remove This Plot");
  // Make Complex once the imaginary part is gone.
  doc->spectrum->Idata.clear();
  // Without imaginary values the item offers the opposite conversion, and item 610, enabled for
  // the unchanged fixture, is no longer available.
  EXPECT_EQ(ValidateMenuTag(*doc, 616).title, "Make Complex");
  EXPECT_FALSE(ValidateMenuTag(*doc, 610).enabled);
  // The current tool is ticked.
  gTool = kToolIntegral;
  EXPECT_TRUE(ValidateMenuTag(*doc, 856).checked);
  EXPECT_FALSE(ValidateMenuTag(*doc, 850).checked);
  // Tilting performed: ticked and no longer offered.
  auto twoD = Make(Fixture::TwoD);
  twoD->performed |= kPerformedTilting;
  WrapperItemState tilt = ValidateMenuTag(*twoD, 653);
  EXPECT_FALSE(tilt.enabled);
  EXPECT_TRUE(tilt.checked);
  // One mark on X is enough to enable item 110.
  twoD->xMarks = {4.0};
  EXPECT_TRUE(ValidateMenuTag(*twoD, 110).enabled);
  twoD->spectrum->frame[2].pts = 64;  // square: nothing to tilt or J-symmetrize
  EXPECT_FALSE(ValidateMenuTag(*twoD, 652).enabled);
}

// Tags 303 and 305 need a page before and after the current one. With three pages both are enabled
// on page 2, only 303 on page 3 and only 305 on page 1.
TEST_F(WrapperMenus, PagesBeforeAfterAndSubmenu) {
  auto doc = Make(Fixture::Peaks1D);
  for (int i = 0; i < 2; ++i) doc->pages.push_back(std::make_unique<Page>());
  // Only the number is moved while the page pointer stays on page 1, so the expectations below
  // follow pageNumber.
  doc->pageNumber = 2;
  EXPECT_TRUE(ValidateMenuTag(*doc, 303).enabled);
  EXPECT_TRUE(ValidateMenuTag(*doc, 305).enabled);
  // The tag of a page is 350 plus its number, so 352 stands for page 2 and the third menu entry,
  // at index 2, has tag 353.
  EXPECT_TRUE(ValidateMenuTag(*doc, 352).checked);
  auto items = PageMenuItems(*doc);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].title, "Page 3");
  EXPECT_EQ(items[2].tag, 353);
  EXPECT_TRUE(items[1].checked);
  EXPECT_FALSE(items[0].checked);
  doc->pageNumber = 3;
  EXPECT_FALSE(ValidateMenuTag(*doc, 305).enabled);
  doc->pageNumber = 1;
  EXPECT_FALSE(ValidateMenuTag(*doc, 303).enabled);
}

TEST_F(WrapperMenus, MissingLaunchersAndDisposedDocumentsDisableItems) {
  auto doc = Make(Fixture::Peaks1D);
  // Checked first with the launcher present, so that the disabled result below can be put down to
  // the missing hook.
  EXPECT_TRUE(ValidateMenuTag(*doc, 510).enabled);
  // Clears all the shell hooks at once; TearDown puts back those that were there before the test.
  InstallWrapperHooks({});
  for (int tag : {510, 115, 113, 107, 108, 503, 502, 712, 302}) EXPECT_FALSE(ValidateMenuTag(*doc, tag).enabled) << tag;
  EXPECT_TRUE(ValidateMenuTag(*doc, 608).enabled);  // built in: automatic phase
  // A disposed document disables even an item that needs no launcher, as 608 has just shown itself
  // to be.
  doc->flags |= kDocDisposed;
  EXPECT_FALSE(ValidateMenuTag(*doc, 608).enabled);
}

// Lets actions run without any window: a confirmation is answered with no, and the other requests
// do nothing.
class NoUI : public WrapperUI {
 public:
  bool confirm(const std::string&, const std::string&, const std::string&) override { return false; }
  void runPageLayout() override {}
  void toggleColorPanel(const RGBColor&) override {}
  void save() override {}
  void revert() override {}
  std::string documentTitle() const override { return {}; }
};

// Each processing sheet is offered where its command can act: suppression and linear prediction
// while the data are in the time domain, the weighting sheet once a transform step exists.
TEST_F(WrapperMenus, ProcessingSheetsWhereTheyAct) {
  int suppression = 0, prediction = 0, weighting = 0;
  // These hooks capture local counters by reference. That holds because TearDown replaces the
  // hooks before another test can call them.
  Hooks().showSuppressionDialog = [&](NMRdocument&, HighPassFilterStep&) { ++suppression; };
  Hooks().showPrediction = [&](NMRdocument&, const std::vector<PredictionRegion>&, int, int) { ++prediction; };
  Hooks().showWeightSheet = [&](NMRdocument&, FTOptions&, double) { ++weighting; };
  NoUI ui;
  // Goes the way of a menu choice, validation first and then the action. False therefore means
  // either that the item was disabled or that the command reported it did nothing; the counters
  // below tell whether a sheet was opened.
  auto run = [&](NMRdocument& doc, int tag) {
    if (!ValidateMenuTag(doc, tag).enabled) return false;
    return RunWrapperAction(doc, ActionOfTag(tag), {tag, false}, ui);
  };
  auto fid = Make(Fixture::TimeDomain1D);
  EXPECT_TRUE(run(*fid, 605));
  EXPECT_TRUE(run(*fid, 606));
  EXPECT_FALSE(run(*fid, 603));
  EXPECT_EQ(suppression, 1);
  EXPECT_EQ(prediction, 1);
  auto spectrum = Make(Fixture::Peaks1D);
  // The fixture's plan has no steps of its own, and the weighting sheet needs the transform step
  // of dimension 1 to act on.
  AddPlanStep(*spectrum->plan, PlanStep::Key(1, kFourierTransform));
  EXPECT_FALSE(run(*spectrum, 605));
  EXPECT_TRUE(run(*spectrum, 603));
  EXPECT_EQ(weighting, 1);
}

// The multiplet simulator gets the row of the first y mark (0 in 1D), the X transform step and
// the points to transform: those acquired, or the step's size when linear prediction fills more;
// a 2D spectrum without a y mark beeps.
TEST_F(WrapperMenus, MultipletSimulatorGetsTheRowAndTheTransformSize) {
  ScopedRecordingServices services;
  struct Call {
    int row;
    int32_t size;
    double left, right;
  };
  std::vector<Call> calls;
  // Replaces this one launcher and records its arguments, leaving the inert ones in place.
  ShellHooks().fourierMultiplet = [&](NMRdocument&, int row, const PlanStep&, int32_t size, double l, double r) {
    calls.push_back({row, size, l, r});
  };
  struct Case {
    Fixture fixture;
    bool yMark, lpFlag, lpStep;
    int row;
    int32_t size;  // -1: no call
  } cases[] = {
      {Fixture::Peaks1D, false, false, false, 0, 100}, {Fixture::Peaks1D, false, true, false, 0, 4096},
      {Fixture::Peaks1D, false, false, true, 0, 4096}, {Fixture::TwoD, false, false, false, 0, -1},
      {Fixture::TwoD, true, false, false, 24, 100},
  };
  for (const Case& c : cases) {
    auto doc = Make(c.fixture);
    // The acquired count of 100 and the step's size of 4096 are far apart, so the recorded size
    // shows which was used: 100 without linear prediction, 4096 with either the flag or the
    // separate step.
    doc->fid->frame[1].pts = 100;
    FTOptions& ft = *AddPlanStep(*doc->plan, PlanStep::Key(1, kFourierTransform))->as<FTOptions>();
    ft.size = 4096;
    if (c.lpFlag) ft.flags |= kFTLinearPrediction;
    if (c.lpStep) AddPlanStep(*doc->plan, PlanStep::Key(1, kLinearPrediction));
    // The mark is stored in ppm, computed from index 24 of the 32-point Y axis, so the command has
    // to convert it back to arrive at row 24.
    if (c.yMark) doc->yMarks = {IndexToPpm(doc->spectrum->frame[2], 24)};
    doc->selection.left = 7.5f;
    doc->selection.right = 7.0f;
    // The recordings outlive a single case, so they are emptied before the command runs.
    calls.clear();
    services->sounds.clear();
    MultipletCommand(*doc);
    SCOPED_TRACE(std::to_string(static_cast<int>(c.fixture)) + (c.yMark ? " mark" : "") + (c.lpFlag ? " flag" : "") +
                 (c.lpStep ? " step" : ""));
    if (c.size < 0) {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(services->sounds, std::vector<std::string>{""});
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].row, c.row);
    EXPECT_EQ(calls[0].size, c.size);
    // 7.5 and 7.0 are exact in single precision, so the values widened to double can be compared
    // strictly.
    EXPECT_DOUBLE_EQ(calls[0].left, 7.5);
    EXPECT_DOUBLE_EQ(calls[0].right, 7.0);
    EXPECT_TRUE(services->sounds.empty());
  }
}

// tests/golden/validate.tsv was written from the validation rules, row by row, for every item of
// the menus over the ten fixtures: enabled, tick ("-" for none) and title.
TEST_F(WrapperMenus, EveryTagOverEveryFixtureAsTheGolden) {
  // The keys must match the first column of the golden file; an unknown name stops the test with
  // the offending line.
  const std::map<std::string, Fixture> names = {
      {"TimeDomain1D", Fixture::TimeDomain1D}, {"Peaks1D", Fixture::Peaks1D}, {"Integrals1D", Fixture::Integrals1D},
      {"Notes1D", Fixture::Notes1D}, {"TwoD", Fixture::TwoD}, {"ThreeD", Fixture::ThreeD},
      {"Extract", Fixture::Extract}, {"Simulated", Fixture::Simulated}, {"EmptyBox", Fixture::EmptyBox},
      {"Binned", Fixture::Binned}};
  std::ifstream golden(TestDataDir() + "/../golden/validate.tsv");
  ASSERT_TRUE(golden) << "tests/golden/validate.tsv";
  // Documents are built on first use and shared by all rows of their fixture, so the comparison
  // relies on validation leaving them unchanged.
  std::map<std::string, std::unique_ptr<NMRdocument>> docs;
  std::map<std::string, std::set<int>> covered;
  std::string line;
  int rows = 0;
  while (std::getline(golden, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string fixture, tag, enabled, tick, title;
    std::getline(fields, fixture, '\t');
    std::getline(fields, tag, '\t');
    std::getline(fields, enabled, '\t');
    std::getline(fields, tick, '\t');
    // Reads the rest of the line instead of stopping at a tab, and leaves the title empty when the
    // row has none.
    std::getline(fields, title);
    ASSERT_TRUE(names.count(fixture)) << line;
    auto& doc = docs[fixture];
    if (!doc) doc = Make(names.at(fixture));
    const int t = std::stoi(tag);
    const WrapperItemState st = ValidateMenuTag(*doc, t);
    SCOPED_TRACE(fixture + " " + tag);
    EXPECT_EQ(st.enabled, enabled == "1");
    EXPECT_EQ(st.checkable, tick != "-");
    if (tick != "-") EXPECT_EQ(st.checked, tick == "1");
    EXPECT_EQ(st.title, title);
    covered[fixture].insert(t);
    ++rows;
  }
  // The loop below visits only fixtures that had rows, so a fixture absent from the file would go
  // unnoticed without this count.
  EXPECT_EQ(covered.size(), names.size());
  // A tag added to the menu table needs a row for each fixture. Tag 0 and tag 304, which has no
  // action, are exempt.
  for (const MenuTag& m : WrapperMenuTags())
    if (m.tag && m.tag != 304)
      for (const auto& [fixture, tags] : covered) EXPECT_TRUE(tags.count(m.tag)) << fixture << " lacks " << m.tag;
  EXPECT_GT(rows, 0);
}

TEST(WrapperTags, TableIsConsistent) {
  std::set<int> seen;
  for (const MenuTag& m : WrapperMenuTags()) {
    // Tag 0 may occur more than once, so it is left out of the duplicate check.
    if (m.tag == 0) continue;
    EXPECT_TRUE(seen.insert(m.tag).second) << "duplicate tag " << m.tag;
    // Both sides are booleans that must differ: an entry has no action exactly when its tag is
    // 304.
    EXPECT_NE(m.action == WrapperAction::None, m.tag != 304) << m.tag;
  }
  // By the numbering of the page items, 357 is page 7, so turning pages covers more than the first
  // few.
  EXPECT_EQ(ActionOfTag(357), WrapperAction::TurnPage);
  EXPECT_EQ(ActionOfTag(553), WrapperAction::SplitPlot);
}

}  // namespace
