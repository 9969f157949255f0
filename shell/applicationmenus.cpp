/*
 * Builds the application's menus for a window and runs their items through one table of commands.
 * AddItem() stores the action name and tag on the QAction as properties; a click or shortcut
 * reaches TriggerDelegateItem(), which validates the item and looks its name up in Commands(). The
 * same validation sets the enabled and check marks when a menu is about to show. No state is kept
 * per window: the documents, preferences, recent files, formats and hooks are read again when
 * needed. A new item therefore needs an entry in Commands(), or it stays disabled.
 */
#include "shell/applicationmenus.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QVariant>

#include <functional>
#include <map>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "platform/services.h"
#include "shell/applicationcommands.h"
#include "shell/delegatehooks.h"
#include "shell/foldermenu.h"
#include "shell/pageformats.h"
#include "shell/palette.h"
#include "shell/recentfiles.h"
#include "shell/tiling.h"

namespace {

constexpr const char* kActionProperty = "delegateAction";
constexpr const char* kTagProperty = "delegateTag";

// run receives the item itself, so one command can serve many items that differ in their data or
// tag.
struct Command {
  std::function<void(QAction*)> run;
  std::function<bool()> available;  // none: always
};

template <typename F>
bool Has(const F& hook) {
  return static_cast<bool>(hook);
}

QMainWindow* WindowOf(QObject* o) {
  // Climbs from the item through its menu and the menu bar to the window. Without a window among
  // the parents the result is null.
  for (; o; o = o->parent())
    if (auto* w = qobject_cast<QMainWindow*>(o)) return w;
  return nullptr;
}

void FlipSwitch(uint32_t bit) {
  // Exclusive-or changes this one bit and leaves the others alone. The check mark is set from the
  // bit at the next validation.
  if (global) global->flags ^= bit;
}

bool SwitchOn(uint32_t bit) { return global && global->has(bit); }

const std::map<std::string, Command>& Commands() {
  // Built once, but the functions look at the hooks when they are called, so a hook installed
  // later still takes effect.
  static const std::map<std::string, Command> commands = {
      {"newContainer:", {[](QAction*) { NewContainer(); }, {}}},
      {"newSpectrum:", {[](QAction*) { NewSpectrum(); }, [] { return Has(TheDelegateHooks().dummyTheory); }}},
      {"synthesize:", {[](QAction*) { Synthesize(); }, [] { return Has(TheDelegateHooks().volatileSpectrum); }}},
      {"open:", {[](QAction* a) { OpenCommand(WindowOf(a)); }, {}}},
      {"openRecent:", {[](QAction* a) { OpenRecent(a->data().toString().toStdString()); }, {}}},
      {"deleteAllRecent:", {[](QAction*) { TheRecentFiles().removeAll(); }, {}}},
      {"terminate:", {[](QAction*) { QuitVosk(); }, {}}},
      {"applyFormat:",
       {[](QAction* a) {
          // The name comes from the item's data, not its title, where an ampersand has been
          // doubled.
          if (gFrontDocument) ApplyFormatWithName(*gFrontDocument, a->data().toString().toStdString());
        },
        {}}},
      {"organizeFormats:", {[](QAction*) { OrganizeFormats(); }, [] { return Has(TheDelegateHooks().formatManager); }}},
      {"runLuaScript:", {[](QAction*) {}, [] { return false; }}},  // the script runner lies outside
      {"togglePalette:", {[](QAction*) { TogglePalette(); }, {}}},
      {"tile:", {[](QAction* a) { Tile(a->property(kTagProperty).toInt() - 901); }, {}}},
      {"synchronize:",
       {[](QAction* a) { Synchronize(a->property(kTagProperty).toInt()); },
        [] { return Has(TheDelegateHooks().celebrate); }}},
      {"tileAndSynch:",
       {[](QAction*) { TheDelegateHooks().tileAndSynchDialog(); },
        [] { return Has(TheDelegateHooks().tileAndSynchDialog); }}},
      {"nextDocument:", {[](QAction*) { NextDocument(true); }, [] { return gDocuments.size() > 1; }}},
      {"previousDocument:", {[](QAction*) { NextDocument(false); }, [] { return gDocuments.size() > 1; }}},
      {"callOpenBabel:", {[](QAction*) { FlipSwitch(kPrefUseOpenBabel); }, {}}},
      {"fastSelection:", {[](QAction*) { FlipSwitch(kPrefFastSelection); }, {}}},
      {"globalCross:", {[](QAction*) { FlipSwitch(kPrefGlobalCrossHair); }, {}}},
      {"firstOrder:", {[](QAction*) { FlipSwitch(kPrefFirstOrderDisplay); }, {}}},
      {"lockEqualLetters:", {[](QAction*) { FlipSwitch(kPrefLockEqualLetters); }, {}}},
      {"preferences:",
       {[](QAction*) { TheDelegateHooks().preferences(); }, [] { return Has(TheDelegateHooks().preferences); }}},
      {"tempPref:", {[](QAction*) { TheDelegateHooks().tempPref(); }, [] { return Has(TheDelegateHooks().tempPref); }}},
      {"phaseCorrection:",
       {[](QAction*) { TheDelegateHooks().phaseCorrection(); },
        [] { return Has(TheDelegateHooks().phaseCorrection); }}},
      {"search:", {[](QAction*) { TheDelegateHooks().search(); }, [] { return Has(TheDelegateHooks().search); }}},
      {"cpm:",
       {[](QAction*) { TheDelegateHooks().crossPeaksManager(); },
        [] { return Has(TheDelegateHooks().crossPeaksManager); }}},
      {"checkForUpdates:",
       {[](QAction*) { TheDelegateHooks().checkForUpdates(); },
        [] { return Has(TheDelegateHooks().checkForUpdates); }}},
      {"aboutPanel:", {[](QAction* a) { AboutPanel(WindowOf(a)); }, {}}},
      {"emailSupport:", {[](QAction*) { EmailSupport(); }, {}}},
      {"visualGuides:", {[](QAction*) { VisualGuides(); }, {}}},
      {"registerWithDesktop:", {[](QAction*) { RegisterWithDesktopNow(); }, {}}},
  };
  return commands;
}

// The switches and the preference bit each one shows as its check mark.
const std::map<std::string, uint32_t>& Switches() {
  // The names must match those in Commands(), and the bit must be the one that command flips, or
  // the mark would show another setting.
  static const std::map<std::string, uint32_t> switches = {
      {"callOpenBabel:", kPrefUseOpenBabel},     {"fastSelection:", kPrefFastSelection},
      {"globalCross:", kPrefGlobalCrossHair},    {"firstOrder:", kPrefFirstOrderDisplay},
      {"lockEqualLetters:", kPrefLockEqualLetters},
  };
  return switches;
}

QAction* AddItem(QMenu* menu, const char* action, const QString& title, int tag = 0, const char* key = "",
                 QAction* before = nullptr) {
  // The menu is the parent and owns the item, so clear() deletes it when a menu is rebuilt.
  auto* a = new QAction(title, menu);
  a->setObjectName(action);
  a->setProperty(kActionProperty, QString(action));
  // Tag 0 means no tag: the property stays unset and reads back as 0 in toInt().
  if (tag) a->setProperty(kTagProperty, tag);
  if (*key) a->setShortcut(QKeySequence(QString::fromUtf8(key)));
  if (Switches().count(action)) a->setCheckable(true);
  // Shortcuts also come this way, so they are validated even if the menu has not been opened since
  // the state changed.
  QObject::connect(a, &QAction::triggered, a, [a] { TriggerDelegateItem(a); });
  // A null before appends the item at the end.
  menu->insertAction(before, a);
  return a;
}

void ValidateMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    const QVariant action = a->property(kActionProperty);
    // Separators and submenu entries carry no action name and are left as they are.
    if (!action.isValid()) continue;
    DelegateItemState st = ValidateDelegateItem(action.toString().toStdString(), a->property(kTagProperty).toInt());
    a->setEnabled(st.enabled);
    a->setCheckable(st.checkable);
    // setChecked() does not emit triggered, so refreshing the mark does not run the command.
    if (st.checkable) a->setChecked(st.checked);
  }
}

void FillRecentMenu(QMenu* menu) {
  menu->clear();
  const RecentFiles& r = TheRecentFiles();
  // titles and paths run in parallel: entry i of one belongs to entry i of the other.
  for (size_t i = 0; i < r.paths.size(); ++i) {
    QAction* a = AddItem(menu, "openRecent:", QString::fromStdString(r.titles[i]));
    a->setData(QString::fromStdString(r.paths[i]));  // by path: equal titles open each their own
    a->setToolTip(QString::fromStdString(r.paths[i]));
  }
  // The separator and Clear Menu are the two items counted by kFixedRecentItems: three recent
  // files give five actions.
  menu->addSeparator();
  AddItem(menu, "deleteAllRecent:", "Clear Menu");
}

const QIcon& TwoDImage() {
  // Made on first use and then shared by the menus of all windows.
  static const QIcon icon(QString::fromStdString(ResourceFolder() + "/cursors/2D.png"));
  return icon;
}

void FillFormatsMenu(QMenu* menu) {
  menu->clear();
  const PageFormats& f = ThePageFormats();
  for (size_t i = 0; i < f.names.size(); ++i) {  // ListFormat:
    QString name = QString::fromStdString(f.names[i]);
    // A single ampersand would mark a keyboard mnemonic, so "A&B" is written "A&&B" to show as
    // "A&B". Tag 450 disables the item while no document is at the front.
    QAction* a = AddItem(menu, "applyFormat:", QString(name).replace('&', "&&"), 450);
    a->setData(name);
    if (f.bidimensional(i)) a->setIcon(TwoDImage());
  }
  menu->addSeparator();
  AddItem(menu, "organizeFormats:", "Organize Formats\u2026", 413);
}

void FillScriptsMenu(QMenu* menu, const std::vector<ScriptMenuItem>& items) {
  // Folders become submenus filled by recursion, in the order of the list.
  for (const ScriptMenuItem& item : items) {
    if (item.folder) {
      QMenu* sub = menu->addMenu(QString::fromStdString(item.title));
      sub->setProperty("relative", QString::fromStdString(item.submenuTitle));
      FillScriptsMenu(sub, item.items);
      continue;
    }
    // The key "K" gives "Ctrl+K". The temporary string lives until AddItem() returns, and
    // AddItem() has copied it into a QKeySequence by then.
    QAction* a = AddItem(menu, "runLuaScript:", QString::fromStdString(item.title), 0,
                         item.key.empty() ? "" : ("Ctrl+" + item.key).c_str());
    a->setData(QString::fromStdString(item.path));
  }
}

// A menu of the application's items, validated (and rebuilt) each time it is about to show.
QMenu* AddMenu(QMenuBar* bar, const char* title, const char* name, std::function<void(QMenu*)> fill = {}) {
  QMenu* m = bar->addMenu(title);
  m->setObjectName(name);
  // Filled at once as well, so that shortcuts and DelegateAction() find the items before the menu
  // is first opened.
  if (fill) fill(m);
  QObject::connect(m, &QMenu::aboutToShow, m, [m, fill] {
    // Filling comes before validation because it may replace the actions to be validated.
    if (fill) fill(m);
    ValidateMenu(m);
  });
  return m;
}

void AddFileItems(QMenuBar* bar) {
  QMenu* file = nullptr;
  // The title has to be exactly "File"; "&File" would not match and a second menu would be made.
  for (QAction* a : bar->actions())
    if (a->menu() && a->text() == "File") file = a->menu();
  if (!file) {
    file = new QMenu("File", bar);
    // value(0) is null on an empty bar, and the menu is then appended.
    bar->insertMenu(bar->actions().value(0), file);
  }
  // New items go in front of this one, which keeps them in the order they are added and above what
  // the window had. In an empty menu it is null and they are appended.
  QAction* first = file->actions().value(0);
  AddItem(file, "newContainer:", "New Blank Data Set", 0, "", first);
  AddItem(file, "newSpectrum:", "New Simulated Spectrum", 0, "", first);
  AddItem(file, "synthesize:", "Synthesize from Peak List\u2026", 0, "", first);
  file->insertSeparator(first);
  AddItem(file, "open:", "Open\u2026", 0, "Ctrl+O", first);
  auto* recent = new QMenu("Open Recent", file);
  recent->setObjectName("recentFiles");
  FillRecentMenu(recent);
  // Refilled on its own signal, since validating the File menu does not reach into its submenus.
  QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] { FillRecentMenu(recent); });
  file->insertMenu(first, recent);
  if (first) file->insertSeparator(first);
  bool hasQuit = false;
  // Recognized by role rather than title, so a window's own Quit item is respected whatever its
  // text.
  for (QAction* a : file->actions()) hasQuit |= a->menuRole() == QAction::QuitRole;
  if (!hasQuit) {
    file->addSeparator();
    AddItem(file, "terminate:", "Quit Vosk", 0, "Ctrl+Q")->setMenuRole(QAction::QuitRole);
  }
  QObject::connect(file, &QMenu::aboutToShow, file, [file] { ValidateMenu(file); });
}

void AddScriptsMenu(QMenuBar* bar) {
  const std::string folder = ScriptsFolder();
  // No scripts folder, no Scripts menu in this window.
  if (folder.empty()) return;
  std::vector<ScriptMenuItem> items = FolderMenu(folder);
  // The folder is read once per window and the list is kept in the function. The isEmpty() test
  // stops later showings from adding the items again.
  AddMenu(bar, "Scripts", "scripts", [items](QMenu* m) {
    if (m->isEmpty()) FillScriptsMenu(m, items);
  });
}

void AddWindowItems(QMenuBar* bar) {
  // No fill function: the items below are fixed, so showing the menu only validates them.
  QMenu* w = AddMenu(bar, "Window", "windowMenu");
  AddItem(w, "togglePalette:", "Tool Palette");
  w->addSeparator();
  // The tile command subtracts 901 from the tag, so these three items call Tile() with 0, 1 and 2.
  AddItem(w, "tile:", "Tile One Above the Other", 901);
  AddItem(w, "tile:", "Tile Side by Side", 902);
  AddItem(w, "tile:", "Link the Two Front Windows", 903);
  // The synchronize command passes its tag on unchanged, 904 or 905.
  AddItem(w, "synchronize:", "Synchronize Fully", 904);
  AddItem(w, "synchronize:", "Synchronize Marks", 905);
  AddItem(w, "tileAndSynch:", "Tile and Link\u2026", 906);
  w->addSeparator();
  AddItem(w, "nextDocument:", "Next Document");
  AddItem(w, "previousDocument:", "Previous Document");
}

void AddOptionItems(QMenuBar* bar) {
  QMenu* o = AddMenu(bar, "Options", "optionsMenu");
  AddItem(o, "preferences:", "Preferences\u2026", 0, "Ctrl+,");
  AddItem(o, "tempPref:", "Temporary Preferences\u2026");
  o->addSeparator();
  AddItem(o, "callOpenBabel:", "Use Open Babel");
  AddItem(o, "fastSelection:", "Fast Selection");
  AddItem(o, "globalCross:", "Global Cross-Hair");
  AddItem(o, "firstOrder:", "First-Order Display");
  AddItem(o, "lockEqualLetters:", "Lock Equal Letters");
  o->addSeparator();
  AddItem(o, "phaseCorrection:", "Phase Correction\u2026");
  AddItem(o, "search:", "Search Spectra\u2026");
  // Tag 803 disables the item while the manager reports that it is open.
  AddItem(o, "cpm:", "New Cross Peaks Manager", 803);
}

void AddHelpItems(QMenuBar* bar) {
  QMenu* h = AddMenu(bar, "Help", "helpMenu");
  AddItem(h, "visualGuides:", "Visual Guides");
  AddItem(h, "emailSupport:", "Email Support");
  AddItem(h, "checkForUpdates:", "Check for Updates\u2026");
  AddItem(h, "registerWithDesktop:", "Register with the Desktop");
  h->addSeparator();
  // The role lets Qt move the item into the application menu on macOS.
  AddItem(h, "aboutPanel:", "About Vosk")->setMenuRole(QAction::AboutRole);
}

}  // namespace

// The order of the calls is the order of the menus from left to right, with File placed first if
// it had to be made.
void AddApplicationMenus(QMainWindow* window) {
  if (!window) return;
  QMenuBar* bar = window->menuBar();
  AddFileItems(bar);
  AddMenu(bar, "Formats", "customFormats", FillFormatsMenu);
  AddScriptsMenu(bar);
  AddWindowItems(bar);
  AddOptionItems(bar);
  AddHelpItems(bar);
}

DelegateItemState ValidateDelegateItem(const std::string& action, int tag) {
  DelegateItemState st;
  auto it = Commands().find(action);
  // Unknown names are disabled too, which TriggerDelegateItem() relies on. The tests by tag below
  // can only take enabled away, not give it back.
  if (it == Commands().end() || (it->second.available && !it->second.available())) st.enabled = false;
  if (auto sw = Switches().find(action); sw != Switches().end()) {
    st.checkable = true;
    st.checked = SwitchOn(sw->second);
  }
  if (action == "togglePalette:") {
    st.checkable = true;
    // The mark means that a palette exists.
    st.checked = ThePalette() != nullptr;
  }
  const DelegateHooks& h = TheDelegateHooks();
  switch (tag) {
    case 450:
    case 901:
    case 902: st.enabled = st.enabled && gFrontDocument; break;
    case 803: st.enabled = st.enabled && !(h.crossPeaksManagerOpen && h.crossPeaksManagerOpen()); break;
    case 413: st.enabled = st.enabled && !ThePageFormats().names.empty(); break;
    case 903:
    case 906: st.enabled = st.enabled && gDocuments.size() > 1; break;
    case 904:
    case 905: {
      // Full synchronization needs a level of 2, marks alone 1. If isMarriagePossible() returns 1,
      // tag 905 stays enabled and 904 is disabled. Without that hook both are disabled.
      const int need = tag == 904 ? 2 : 1;
      st.enabled = st.enabled && h.isMarriagePossible && h.isMarriagePossible() >= need;
      st.checkable = true;
      st.checked = h.married && h.married(need);
      break;
    }
    default: break;
  }
  // Linking needs its hook besides the two documents required above; tag 906 shares only the
  // document test.
  if (tag == 903) st.enabled = st.enabled && Has(h.fallInLove);
  return st;
}

QAction* DelegateAction(QMainWindow* window, const std::string& action) {
  if (!window) return nullptr;
  // The search is recursive, so items inside submenus such as Open Recent are found as well.
  for (QAction* a : window->menuBar()->findChildren<QAction*>())
    if (a->property(kActionProperty).toString().toStdString() == action) return a;
  return nullptr;
}

bool TriggerDelegateItem(QAction* item) {
  if (!item) return false;
  const std::string action = item->property(kActionProperty).toString().toStdString();
  // Validated again at the moment of running, because documents or hooks may have changed since
  // the menu was shown.
  if (!ValidateDelegateItem(action, item->property(kTagProperty).toInt()).enabled) {
    PlaySound();
    return false;
  }
  // at() cannot throw here: a name missing from the table was refused above.
  Commands().at(action).run(item);
  return true;
}

// Emitting the signal runs the connected fill and validation without opening the menu. The menu
// must not be null.
void PrepareDelegateMenu(QMenu* menu) { Q_EMIT menu->aboutToShow(); }
