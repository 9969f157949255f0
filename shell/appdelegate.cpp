#include "shell/appdelegate.h"

#include <filesystem>

#include "document/nmrdocument.h"
#include "platform/userdefaults.h"
#include "shell/desktopregistration.h"
#include "shell/openinghooks.h"
#include "shell/processfile.h"
#include "shell/recentfiles.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"

namespace {

// A path made absolute, so that the recent files and the already-open test see one name.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

bool DelegateDidFinishLaunching(const std::string& executable, const std::vector<std::string>& paths) {
  DefaultsStore& defaults = StandardUserDefaults();
  TheRecentFiles().load(defaults);
  if (!executable.empty()) RegisterWithDesktopOnce(defaults, executable);
  if (!ShellHooks().processFile) ShellHooks().processFile = [](const std::string& path) { ProcessFile(path, 0); };
  for (const std::string& path : paths) {
    std::string p = Absolute(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    ProcessFile(p, 1);
  }
  return gFrontDocument != nullptr;
}

void InstallWindowKeeper() {
  Opening().keepDocument = [](std::unique_ptr<NMRdocument> doc) -> NMRdocument* {
    NMRdocument* kept = doc.get();
    auto* window = dynamic_cast<Wrapper*>(doc->window);
    if (!window) {
      OpeningHooks hooks = InstallOpeningHooks({});  // the keeper's own list
      KeepDocument(std::move(doc));
      Opening() = std::move(hooks);
      return kept;
    }
    window->setTitle(CopyDocumentTitle(*doc));
    window->adopt(std::move(doc));
    window->showNow();
    return kept;
  };
}

void DelegateWillTerminate() {
  TheRecentFiles().save(StandardUserDefaults());
  DiscardAllDocuments();
}
