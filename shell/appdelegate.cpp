/*
 * Connects the shell's hooks, restores the saved lists at launch and puts them back into the user
 * defaults at quit. Launch reads from StandardUserDefaults(), so a store backed by a file has to
 * be installed before it runs. The recent files and page formats are loaded before the given paths
 * are opened. The keepDocument hook gives a document to its window, or to the plain document list
 * when it has none.
 */
#include "shell/appdelegate.h"

#include <QGuiApplication>
#include <QWidget>

#include <filesystem>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "platform/pasteboard.h"
#include "platform/userdefaults.h"
#include "shell/applicationcommands.h"
#include "shell/desktopregistration.h"
#include "shell/openinghooks.h"
#include "shell/pageformats.h"
#include "shell/palette.h"
#include "shell/processfile.h"
#include "shell/recentfiles.h"
#include "shell/tiling.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"

namespace {

// A path made absolute, so that the recent files and the already-open test see one name.
std::string Absolute(const std::string& path) {
  // The error_code form does not throw; on failure the path is returned unchanged. Normalizing
  // works on the text alone: "/a/b/../c" becomes "/a/c", and symbolic links are not resolved.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The first drawing settles the page (its automatic scale, the boxes of its notes): drawn once
// by the window's own view, as it will first show.
void SettleFirstDrawing(Wrapper& window) {
  // grab() renders the widget even while it is hidden, so this works before the window is shown.
  if (QWidget* view = window.contentView(); view && window.doc() && window.doc()->page) view->grab();
}

}  // namespace

void InstallApplicationDelegate() {
  InstallWindowKeeper();
  InstallTilingHooks();
  ShellHooks().addNewFormat = [](const PValue& page) { AddNewFormat(page); };
  InstallOpenBabelOffer();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) ShowClipboard();
    });
}

bool DelegateDidFinishLaunching(const std::string& executable, const std::vector<std::string>& paths) {
  DefaultsStore& defaults = StandardUserDefaults();
  TheRecentFiles().load(defaults);
  ThePageFormats().load(defaults);
  const std::string scripts = ScriptsFolder();
  std::error_code ec;
  if (global && !scripts.empty() && std::filesystem::exists(scripts + "/autoexec.lua", ec))
    global->flags |= kPrefAutoexecScript;
  if (!executable.empty()) RegisterWithDesktopOnce(defaults, executable);
  // A handler that is already installed is kept.
  if (!ShellHooks().processFile) ShellHooks().processFile = [](const std::string& path) { ProcessFile(path, 0); };
  for (const std::string& path : paths) {
    // Normalizing keeps a trailing slash, so it is stripped here: "/data/1/" becomes "/data/1".
    // The size test keeps "/" itself.
    std::string p = Absolute(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    ProcessFile(p, 1);
  }
  return gFrontDocument != nullptr;
}

void DelegateShowPaletteAtLaunch() {
  DefaultsStore& defaults = StandardUserDefaults();
  std::optional<bool> fromStart = defaults.boolForKey("iDashboard_FromStart");
  // A value of another type also reads as nullopt, so it is replaced by true just like an absent
  // one.
  if (!defaults.hasKey("iDashboard_FromStart") || !fromStart) {
    defaults.setBool("iDashboard_FromStart", true);
    fromStart = true;
  }
  if (*fromStart && !ThePalette()) TogglePalette();
}

void InstallWindowKeeper() {
  Opening().keepDocument = [](std::unique_ptr<NMRdocument> doc) -> NMRdocument* {
    // Taken before the ownership moves away, since doc is null after the move.
    NMRdocument* kept = doc.get();
    auto* window = dynamic_cast<Wrapper*>(doc->window);
    if (!window) {
      // The hooks are emptied while KeepDocument() runs, so it does not come back into this
      // function, and are put back right after.
      OpeningHooks hooks = InstallOpeningHooks({});  // the keeper's own list
      KeepDocument(std::move(doc));
      Opening() = std::move(hooks);
      return kept;
    }
    window->setTitle(CopyDocumentTitle(*doc));
    window->adopt(std::move(doc));
    SettleFirstDrawing(*window);
    // Must follow the first drawing: what that drawing settles on the page then belongs to the
    // remembered form and does not count as a change.
    window->rememberSavedForm();  // a document only looked at has nothing to save
    window->showNow();
    return kept;
  };
}

void DelegateWillTerminate() {
  DefaultsStore& defaults = StandardUserDefaults();
  TheRecentFiles().save(defaults);
  ThePageFormats().save(defaults);
  // Read before the palette is closed below, or it would be saved as hidden.
  defaults.setBool("iDashboard_FromStart", PaletteShown());
  if (ThePalette()) TogglePalette();  // records its corner
  DiscardAllDocuments();
}
