// The application's items in the windows' menus: where they go, the recent files menu, the
// scripts menu and the validation of the delegate's items by tag.
#include <unistd.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "shell/appdelegate.h"
#include "shell/applicationmenus.h"
#include "shell/delegatehooks.h"
#include "shell/pageformats.h"
#include "shell/processfile.h"
#include "shell/wrapper.h"
#include "tests/shell/openingfixture.h"
#include "tests/shell/shelltest.h"

using namespace opening;

namespace {

QMenu* MenuNamed(QMainWindow& w, const char* name) { return w.menuBar()->findChild<QMenu*>(name); }

std::vector<std::string> Actions(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
  return out;
}

struct DelegateScope {
  DelegateHooks previous = InstallDelegateHooks({});
  ~DelegateScope() { InstallDelegateHooks(std::move(previous)); }
};

}  // namespace

// A window with its own File menu gets the items at its top and keeps its own Quit; a window
// without one gets a File menu with Quit.
TEST(AppDelegateMenus, ApplicationItemsInEveryWindow) {
  EnsureApplication();
  OpeningScope s;
  {
    Wrapper w(nullptr);
    QMenu* file = w.menuBar()->actions().front()->menu();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), "File");
    const std::vector<std::string> items = Actions(file);
    ASSERT_GE(items.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 6),
              (std::vector<std::string>{"newContainer:", "newSpectrum:", "synthesize:", "-", "open:", ""}));
    EXPECT_EQ(file->actions()[5]->menu()->objectName(), "recentFiles");
    EXPECT_EQ(DelegateAction(&w, "open:")->shortcut(), QKeySequence("Ctrl+O"));
    int quits = 0;
    for (QAction* a : w.findChildren<QAction*>()) quits += a->shortcut() == QKeySequence("Ctrl+Q");
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(DelegateAction(&w, "terminate:")) << "the window's own Quit is kept";
    for (const char* menu : {"customFormats", "windowMenu", "optionsMenu", "helpMenu"}) EXPECT_TRUE(MenuNamed(w, menu));
    EXPECT_FALSE(MenuNamed(w, "scripts")) << "no scripts folder";
  }
  QMainWindow plain;
  AddApplicationMenus(&plain);
  QAction* quit = DelegateAction(&plain, "terminate:");
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
}

// Items carry their path: two files with the same title open each their own. "Clear Menu"
// leaves the two fixed items.
TEST(AppDelegateMenus, RecentFilesMenu) {
  EnsureApplication();
  OpeningScope s;
  WriteExperiment(s.path("a"));
  WriteExperiment(s.path("b"));
  TheRecentFiles().add(s.path("a/fid"), "same");
  TheRecentFiles().add(s.path("b/fid"), "same");
  QMainWindow w;
  AddApplicationMenus(&w);
  QMenu* recent = MenuNamed(w, "recentFiles");
  ASSERT_TRUE(recent);
  PrepareDelegateMenu(recent);
  EXPECT_EQ(Actions(recent), (std::vector<std::string>{"openRecent:", "openRecent:", "-", "deleteAllRecent:"}));
  QAction* second = recent->actions()[1];
  EXPECT_EQ(second->text(), "same");
  EXPECT_EQ(second->data().toString().toStdString(), s.path("a/fid"));
  ASSERT_TRUE(TriggerDelegateItem(second));
  ASSERT_FALSE(gDocuments.empty());
  EXPECT_EQ(gDocuments.front()->fid->file, s.path("a/fid"));
  EXPECT_EQ(TheRecentFiles().paths.front(), s.path("a/fid")) << "the file chosen moves to the top";

  // A file that no longer opens leaves the menu when it is chosen.
  std::filesystem::remove_all(s.path("b"));
  PrepareDelegateMenu(recent);
  ASSERT_EQ(recent->actions()[1]->data().toString().toStdString(), s.path("b/fid"));
  const size_t open = gDocuments.size();
  TriggerDelegateItem(recent->actions()[1]);
  EXPECT_EQ(gDocuments.size(), open);
  EXPECT_EQ(TheRecentFiles().find(s.path("b/fid")), -1);

  PrepareDelegateMenu(recent);
  ASSERT_TRUE(TriggerDelegateItem(recent->actions().back()));
  EXPECT_TRUE(TheRecentFiles().paths.empty());
  PrepareDelegateMenu(recent);
  EXPECT_EQ(recent->actions().size(), kFixedRecentItems);
}

// The scripts folder of the preferences: a menu of disabled items that carry each script's path,
// keys for the first eight at the top level, no endless symbolic link; "autoexec.lua" sets bit 22.
TEST(AppDelegateMenus, ScriptsMenuAndAutoexec) {
  EnsureApplication();
  OpeningScope s;
  const std::string folder = s.path("scripts");
  MakeFolder(folder);
  for (int i = 1; i <= 8; ++i) WriteText(folder + "/script" + std::to_string(i) + ".lua", "print(1)\n");
  WriteText(folder + "/autoexec.lua", "print(2)\n");
  ASSERT_EQ(::symlink(folder.c_str(), (folder + "/loop").c_str()), 0);
  global->scriptFolder = PValue::String(folder);
  global->flags &= ~uint32_t(kPrefAutoexecScript);
  DelegateDidFinishLaunching("", {});
  EXPECT_TRUE(global->has(kPrefAutoexecScript));

  QMainWindow w;
  AddApplicationMenus(&w);
  QMenu* scripts = MenuNamed(w, "scripts");
  ASSERT_TRUE(scripts);
  PrepareDelegateMenu(scripts);
  ASSERT_EQ(scripts->actions().size(), 9) << "nine scripts; the link to the folder itself is not followed";
  int keyed = 0;
  for (QAction* a : scripts->actions()) {
    EXPECT_FALSE(a->isEnabled()) << "no script runner";
    EXPECT_TRUE(a->data().toString().endsWith(".lua"));
    keyed += !a->shortcut().isEmpty();
  }
  EXPECT_EQ(keyed, 8);
  EXPECT_FALSE(TriggerDelegateItem(scripts->actions().front()));

  global->scriptFolder = PValue::String(s.path("missing"));
  global->flags &= ~uint32_t(kPrefAutoexecScript);
  DelegateDidFinishLaunching("", {});
  EXPECT_FALSE(global->has(kPrefAutoexecScript));
  QMainWindow without;
  AddApplicationMenus(&without);
  EXPECT_FALSE(MenuNamed(without, "scripts"));
}

// validateMenuItem: the rule of each tag over the open documents, the formats, the cross peaks
// manager and the linked windows; items whose window is not built are off; switches show their bit.
TEST(AppDelegateMenus, ValidationTable) {
  EnsureApplication();
  OpeningScope s;
  DelegateScope d;
  ThePageFormats() = {};
  WriteExperiment(s.path("1"));
  WriteExperiment(s.path("2"));
  struct Case {
    const char* action;
    int tag;
    bool none, one, two;
  };
  const Case cases[] = {
      {"applyFormat:", 450, false, true, true},  {"tile:", 901, false, true, true},
      {"tile:", 902, false, true, true},         {"tileAndSynch:", 906, false, false, false},
      {"nextDocument:", 0, false, false, true},  {"open:", 0, true, true, true},
      {"organizeFormats:", 413, false, false, false}, {"preferences:", 0, false, false, false},
      {"newSpectrum:", 0, false, false, false},  {"newContainer:", 0, true, true, true},
  };
  auto check = [&](int documents) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.action) + " with documents: " + std::to_string(documents));
      const bool expected = documents == 0 ? c.none : documents == 1 ? c.one : c.two;
      EXPECT_EQ(ValidateDelegateItem(c.action, c.tag).enabled, expected);
    }
  };
  gFrontDocument = nullptr;
  check(0);
  gFrontDocument = ProcessFile(s.path("1"), 0).document;
  ASSERT_TRUE(gFrontDocument);
  check(1);
  ASSERT_TRUE(ProcessFile(s.path("2"), 0).document);
  check(2);

  // Installed launchers and the linked windows.
  DelegateHooks& h = TheDelegateHooks();
  h.tileAndSynchDialog = [] {};
  h.preferences = [] {};
  h.formatManager = [](std::vector<std::string>&, std::vector<PValue>&) { return true; };
  h.fallInLove = [](NMRdocument&, NMRdocument&) {};
  h.celebrate = [](int) {};
  int possible = 1;
  int linked = 0;
  h.isMarriagePossible = [&] { return possible; };
  h.married = [&](int mode) { return mode == linked; };
  EXPECT_TRUE(ValidateDelegateItem("tileAndSynch:", 906).enabled);
  EXPECT_TRUE(ValidateDelegateItem("tile:", 903).enabled);
  EXPECT_TRUE(ValidateDelegateItem("preferences:", 0).enabled);
  EXPECT_FALSE(ValidateDelegateItem("organizeFormats:", 413).enabled) << "no saved format";
  ThePageFormats().add("f", PValue::Dict());
  EXPECT_TRUE(ValidateDelegateItem("organizeFormats:", 413).enabled);
  ThePageFormats() = {};
  EXPECT_FALSE(ValidateDelegateItem("synchronize:", 904).enabled);
  EXPECT_TRUE(ValidateDelegateItem("synchronize:", 905).enabled);
  possible = 2;
  linked = 1;
  DelegateItemState full = ValidateDelegateItem("synchronize:", 904), marks = ValidateDelegateItem("synchronize:", 905);
  EXPECT_TRUE(full.enabled);
  EXPECT_FALSE(full.checked);
  EXPECT_TRUE(marks.checked);

  // The cross peaks manager: one at a time.
  EXPECT_FALSE(ValidateDelegateItem("cpm:", 803).enabled) << "no manager window built";
  bool open = false;
  h.crossPeaksManager = [] {};
  h.crossPeaksManagerOpen = [&] { return open; };
  EXPECT_TRUE(ValidateDelegateItem("cpm:", 803).enabled);
  open = true;
  EXPECT_FALSE(ValidateDelegateItem("cpm:", 803).enabled);

  // The five switches, each its preference bit.
  QMainWindow w;
  AddApplicationMenus(&w);
  const std::pair<const char*, uint32_t> switches[] = {{"callOpenBabel:", kPrefUseOpenBabel},
                                                       {"fastSelection:", kPrefFastSelection},
                                                       {"globalCross:", kPrefGlobalCrossHair},
                                                       {"firstOrder:", kPrefFirstOrderDisplay},
                                                       {"lockEqualLetters:", kPrefLockEqualLetters}};
  for (auto [action, bit] : switches) {
    SCOPED_TRACE(action);
    const bool before = global->has(bit);
    EXPECT_EQ(ValidateDelegateItem(action, 0).checked, before);
    ASSERT_TRUE(TriggerDelegateItem(DelegateAction(&w, action)));
    EXPECT_EQ(global->has(bit), !before);
    EXPECT_EQ(ValidateDelegateItem(action, 0).checked, !before);
  }
  gFrontDocument = nullptr;
}
