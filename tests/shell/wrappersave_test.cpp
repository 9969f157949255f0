// The question asked when a document window closes: only for a document that differs from its
// saved form, and with the buttons its folder and version allow.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "shell/savequestion.h"
#include "shell/wrapperhooks.h"
#include "tests/support/testsupport.h"

namespace {

// A saver whose property list is the integral count and the window frame.
class WrapperSave : public ::testing::Test {
 protected:
  void SetUp() override {
    WrapperHooks h;
    h.documentProperty = [](NMRdocument& d) -> std::optional<PValue> {
      PValue p = PValue::Dict();
      p.set("integrals", PValue::Integer(static_cast<int64_t>(d.integrals.size())));
      PValue state = PValue::Dict();
      // The frame is taken from pageWidth, so a test can alter the window state by changing one
      // number and leave the integral count alone.
      state.set("window frame", PValue::Integer(d.pageWidth));
      p.set("window state", std::move(state));
      return p;
    };
    // Captures the fixture and reads path at call time, which is why path may be filled in further
    // down.
    h.savedDocumentPath = [this](const NMRdocument&) { return path; };
    previous_ = InstallWrapperHooks(std::move(h));
    previousPrefs_ = global;
    global = &prefs_;
    // A document needs both a plan and a FID here: without the plan it counts as a simulation and
    // closes with no question.
    doc.plan.emplace();
    doc.fid = std::make_unique<FID>();
    path = dir.file("plist.vosk");
    // Comes last, once the hooks and the document are in place, so that the baseline records the
    // form with zero integrals.
    baseline.remember(doc);
  }
  void TearDown() override {
    InstallWrapperHooks(std::move(previous_));
    // The preferences are a member of the fixture, so the global pointer must leave them before
    // the fixture is destroyed.
    global = previousPrefs_;
  }
  TempDir dir;
  std::string path;
  NMRdocument doc;
  SaveBaseline baseline;
  Preferences prefs_;

 private:
  WrapperHooks previous_;
  Preferences* previousPrefs_ = nullptr;
};

TEST_F(WrapperSave, OnlyAChangedDocumentAsks) {
  doc.pageWidth = 300;  // the window frame alone
  EXPECT_EQ(AskBeforeClosing(doc, baseline, "fid").action, CloseAction::Close);
  // The count goes from 0 to 1, a difference outside the window state, and that is enough to ask.
  doc.integrals.push_back({});
  CloseQuestion q = AskBeforeClosing(doc, baseline, "1H of cyclosporin");
  EXPECT_EQ(q.action, CloseAction::Ask);
  EXPECT_EQ(q.message, "Do you want to save the changes made to \"1H of cyclosporin\"?");
  baseline.remember(doc);  // saved
  EXPECT_EQ(AskBeforeClosing(doc, baseline, "fid").action, CloseAction::Close);
}

TEST_F(WrapperSave, ReadOnlyAutoSavingAndNowhereToSave) {
  doc.integrals.push_back({});
  // Stays set for the rest of the test, so the later results also show which conditions win over
  // automatic saving.
  prefs_.flags |= kPrefAutoSaving;
  EXPECT_EQ(AskBeforeClosing(doc, baseline, "x").action, CloseAction::SaveAndClose);
  doc.flags |= kDocReadOnly;  // written by a newer version: never saved, not even automatically
  CloseQuestion q = AskBeforeClosing(doc, baseline, "x");
  EXPECT_EQ(q.action, CloseAction::AskCannotSave);
  EXPECT_FALSE(q.informative.empty());
  doc.flags &= ~uint16_t(kDocReadOnly);
  if (geteuid() != 0) {  // root writes anywhere
    chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(AskBeforeClosing(doc, baseline, "x").action, CloseAction::AskCannotSave);
    // Write permission returns before the next checks, so that their result comes from the
    // document alone and the folder can be emptied afterwards.
    chmod(dir.path().c_str(), 0755);
  }
  doc.fid->flags |= kFIDNoFile;  // an empty box
  EXPECT_EQ(AskBeforeClosing(doc, baseline, "x").action, CloseAction::Close);
  // Cleared again so that the missing plan is the only reason left for closing without a question.
  doc.fid->flags &= ~kFIDNoFile;
  doc.plan.reset();  // a simulation
  EXPECT_EQ(AskBeforeClosing(doc, baseline, "x").action, CloseAction::Close);
}

TEST(WrapperSaveAnswers, AFailedSaveOrCancelKeepsTheWindow) {
  int saves = 0;
  // The comma counts the call and then returns the result, so the test can tell a save that failed
  // from one that was never tried.
  auto ok = [&] { return ++saves, true; };
  auto fails = [&] { return ++saves, false; };
  struct Case {
    CloseAction action;
    CloseAnswer answer;
    bool saveWorks, closes;
    int saves;
  };
  // The answer matters only for the two asking actions. Close ignores Cancel and saves nothing,
  // while SaveAndClose saves without regard to the answer, and its failed save keeps the window
  // open.
  const Case cases[] = {
      {CloseAction::Close, CloseAnswer::Cancel, true, true, 0},
      {CloseAction::Ask, CloseAnswer::Save, true, true, 1},
      {CloseAction::Ask, CloseAnswer::Save, false, false, 1},
      {CloseAction::Ask, CloseAnswer::DontSave, true, true, 0},
      {CloseAction::Ask, CloseAnswer::Cancel, true, false, 0},
      {CloseAction::AskCannotSave, CloseAnswer::DontSave, true, true, 0},
      {CloseAction::AskCannotSave, CloseAnswer::Cancel, true, false, 0},
      {CloseAction::SaveAndClose, CloseAnswer::Cancel, false, false, 1},
  };
  for (const Case& c : cases) {
    saves = 0;
    // The two lambdas have different types, so one is wrapped in std::function to give the
    // conditional a common type.
    EXPECT_EQ(MayClose(c.action, c.answer, c.saveWorks ? std::function<bool()>(ok) : fails), c.closes);
    EXPECT_EQ(saves, c.saves);
  }
}

}  // namespace
