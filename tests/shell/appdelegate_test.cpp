// The application delegate's models: recent files, the scripts menu tree and the desktop
// registration.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QTimer>
#include <QMimeDatabase>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/userdefaults.h"
#include "shell/desktopregistration.h"
#include "shell/foldermenu.h"
#include "shell/openpanel.h"
#include "shell/processfile.h"
#include "tests/shell/openingfixture.h"
#include "tests/shell/shelltest.h"

using namespace opening;

// The eleventh file drops the oldest; a file listed again moves to the top, not duplicated.
TEST(AppDelegateRecents, TenMostRecentWithoutDuplicates) {
  RecentFiles r;
  int changes = 0;
  r.changed = [&] { ++changes; };
  for (int i = 1; i <= 11; ++i) r.add("/d/" + std::to_string(i), "t" + std::to_string(i));
  ASSERT_EQ(r.paths.size(), 10u);
  EXPECT_EQ(r.paths.front(), "/d/11");
  EXPECT_EQ(r.paths.back(), "/d/2");
  r.add("/d/5", "t5");
  ASSERT_EQ(r.paths.size(), 10u);
  EXPECT_EQ(r.paths[0], "/d/5");
  EXPECT_EQ(r.titles[0], "t5");
  EXPECT_EQ(r.find("/d/5"), 0);
  EXPECT_EQ(r.find("/d/1"), -1);
  EXPECT_EQ(changes, 12);
}

// Saved arrays of unequal length are cut to the shorter; wrong types are ignored.
TEST(AppDelegateRecents, LoadedFromTheDefaults) {
  auto strings = [](std::initializer_list<const char*> list) {
    PValue a = PValue::Array();
    for (const char* s : list) a.append(PValue::String(s));
    return a;
  };
  struct Case {
    PValue paths, titles;
    size_t expected;
  };
  PValue mixed = strings({"/a"});
  mixed.append(PValue::Integer(3));
  std::vector<Case> cases;
  cases.push_back({strings({"/a", "/b", "/c"}), strings({"A", "B"}), 2});
  cases.push_back({strings({"/a"}), PValue::String("A"), 0});
  cases.push_back({mixed, strings({"A", "B"}), 0});
  for (const Case& c : cases) {
    DefaultsStore defaults;
    defaults.setObject("iRecentPaths", c.paths);
    defaults.setObject("iRecentTitles", c.titles);
    RecentFiles r;
    r.load(defaults);
    EXPECT_EQ(r.paths.size(), c.expected);
    EXPECT_EQ(r.titles.size(), c.expected);
    DefaultsStore written;
    r.save(written);
    EXPECT_EQ(written.objectForKey("iRecentPaths")->size(), c.expected);
  }
}

// Two files with the same title each open their own; one that no longer opens leaves the list.
TEST(AppDelegateRecents, OpenedByPathNotTitle) {
  OpeningScope s;
  WriteExperiment(s.path("1"));
  WriteExperiment(s.path("2"));
  RecentFiles& r = TheRecentFiles();
  r.add(s.path("1/fid"), "same");
  r.add(s.path("2/fid"), "same");
  EXPECT_TRUE(OpenRecent(s.path("1/fid")));
  ASSERT_EQ(gDocuments.size(), 1u);
  EXPECT_EQ(DocumentPath(*gDocuments.front()), s.path("1/fid"));
  EXPECT_EQ(r.paths.front(), s.path("1/fid"));

  r.add(s.path("gone/acqus"), "same");
  EXPECT_FALSE(OpenRecent(s.path("gone/acqus")));
  EXPECT_EQ(r.find(s.path("gone/acqus")), -1);
  EXPECT_EQ(r.paths.size(), 2u);
}

// Nine scripts: the first eight get "2" to "9"; a sub-folder's scripts none; a symbolic link to
// an outer folder is not followed; only names longer than ".lua" count.
TEST(AppDelegateScripts, FolderMenuTree) {
  TempDir dir;
  for (int i = 1; i <= 9; ++i) WriteText(dir.file("s" + std::to_string(i) + ".lua"), "");
  WriteText(dir.file(".lua"), "");
  WriteText(dir.file("readme.txt"), "");
  MakeFolder(dir.file("sub"));
  WriteText(dir.file("sub/deep.lua"), "");
  ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("sub/loop").c_str()), 0);

  std::vector<ScriptMenuItem> items = FolderMenu(dir.path());
  ASSERT_EQ(items.size(), 10u);
  std::vector<std::string> keys;
  const ScriptMenuItem* sub = nullptr;
  for (const ScriptMenuItem& item : items) {
    if (item.folder) {
      sub = &item;
      continue;
    }
    EXPECT_EQ(item.path, dir.file(item.title + ".lua"));
    keys.push_back(item.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9", ""}));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->submenuTitle, "sub/");
  ASSERT_EQ(sub->items.size(), 1u);
  EXPECT_EQ(sub->items[0].title, "deep");
  EXPECT_EQ(sub->items[0].key, "");
}

// Folders deeper than the limit are not read, even without links.
TEST(AppDelegateScripts, DepthLimited) {
  TempDir dir;
  std::string folder = dir.path();
  for (int depth = 0; depth <= kScriptFolderDepth + 2; ++depth) {
    folder += "/d";
    MakeFolder(folder);
    WriteText(folder + "/x.lua", "");
  }
  std::vector<ScriptMenuItem> items = FolderMenu(dir.path());
  int levels = 0;
  for (const std::vector<ScriptMenuItem>* level = &items; !level->empty(); ++levels) {
    const ScriptMenuItem* next = nullptr;
    for (const ScriptMenuItem& item : *level)
      if (item.folder) next = &item;
    if (!next) break;
    level = &next->items;
  }
  EXPECT_EQ(levels, kScriptFolderDepth);
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

// The desktop entry passes validation and the types are ours for a new type database; a second
// start does not write again unless the executable moved.
TEST(AppDelegateDesktop, RegisteredIntoTheUserDataFolder) {
  TempDir dir;
  const std::string data = dir.file("data");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string exe = "/opt/my tools/vosk";
  ASSERT_TRUE(RegisterWithDesktop(exe, UserDataHome()));
  const std::string entry = data + "/applications/" + kDesktopId + ".desktop";
  EXPECT_NE(Slurp(entry).find("Exec=\"/opt/my tools/vosk\" %F\n"), std::string::npos);
  if (OnPath("desktop-file-validate"))
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  else
    ADD_FAILURE() << "desktop-file-validate is missing (setup.sh installs desktop-file-utils)";

  QMimeDatabase types;
  for (const char* name : {"x.vosk", "x.jdx", "x.jdf", "fid", "ser"})
    EXPECT_TRUE(types.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension)
                    .name()
                    .startsWith("application/x-vosk"))
        << name;

  DefaultsStore defaults;
  RegisterWithDesktopOnce(defaults, exe);
  ASSERT_EQ(::unlink(entry.c_str()), 0);
  RegisterWithDesktopOnce(defaults, exe);
  EXPECT_NE(::access(entry.c_str(), F_OK), 0);
  RegisterWithDesktopOnce(defaults, "/elsewhere/vosk");
  EXPECT_NE(Slurp(entry).find("Exec=\"/elsewhere/vosk\" %F"), std::string::npos);
  ::unsetenv("XDG_DATA_HOME");
}

// Only a name ending with its first ".back" is a back-up copy.
TEST(AppDelegateOpenPanel, BackupNames) {
  struct Case {
    const char* name;
    bool backup;
  };
  for (const Case& c : {Case{"1.vosk.back", true}, Case{"x.back", true}, Case{"x.back.back", false},
                        Case{"x.backup", false}, Case{"x.vosk", false}, Case{".back", true}})
    EXPECT_EQ(IsBackupName(c.name), c.backup) << c.name;
}

// The panel at launch has its title; "Open" on a folder selected in the list opens the data set
// the folder is, instead of going into it; a file selected opens in mode 1.
TEST(AppDelegateOpenPanel, ChoosesFoldersAndFiles) {
  EnsureApplication();
  OpeningScope s;
  WriteExperiment(s.path("1"));
  WriteExperiment(s.path("2"));
  auto choose = [&](const std::string& in, const std::string& name) {
    ShowOpenPanel(nullptr, true);
    auto* panel = qobject_cast<QFileDialog*>(OpenPanel());
    EXPECT_TRUE(panel);
    if (!panel) return;
    EXPECT_EQ(panel->windowTitle(), "Select a Spectrum to Open");
    // The list fills in the background: choose once it shows the folder.
    auto* model = panel->findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    QEventLoop loaded;
    const QString folder = QString::fromStdString(in);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loaded, [&](const QString& path) {
      if (path == folder) loaded.quit();
    });
    QTimer::singleShot(10000, &loaded, &QEventLoop::quit);
    panel->setDirectory(folder);
    loaded.exec();
    // A click on the entry in the list.
    const QModelIndex entry = panel->proxyModel()->mapFromSource(model->index(QString::fromStdString(s.path(name))));
    for (auto* view : panel->findChildren<QAbstractItemView*>())
      if (view->isVisible() && view->objectName() == "treeView")
        view->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    static_cast<QDialog*>(panel)->accept();  // the "Open" button
    EndOfEvent();
  };
  choose(s.dir.path(), "1");
  ASSERT_EQ(gDocuments.size(), 1u);
  EXPECT_EQ(gDocuments.front()->fid->file, s.path("1/fid"));
  EXPECT_FALSE(OpenPanel()) << "the panel went";
  choose(s.path("2"), "2/fid");
  ASSERT_EQ(gDocuments.size(), 2u);
  EXPECT_EQ(TheRecentFiles().paths.front(), s.path("2/fid"));
}
