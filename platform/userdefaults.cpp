/*
 * Loads a property list into one dictionary, notes changes in a dirty flag and writes the whole
 * dictionary back on synchronize(). The process's store sits in a function-local static, made on
 * first use or put there by InstallStandardUserDefaults().
 */
#include "platform/userdefaults.h"

#include "platform/atomicfile.h"

#include <cstdlib>

namespace {

std::unique_ptr<DefaultsStore>& Standard() {
  static std::unique_ptr<DefaultsStore> store;
  return store;
}

}  // namespace

DefaultsStore::DefaultsStore(std::string path) : path_(std::move(path)) {
  // A failed read or a root that is not a dictionary leaves the empty dictionary in place.
  if (auto read = ReadPlistFile(path_); read && read->isDict()) values_ = std::move(*read);
}

void DefaultsStore::setObject(std::string key, PValue value) {
  values_.set(std::move(key), std::move(value));
  dirty_ = true;
}

void DefaultsStore::removeObject(std::string_view key) {
  if (values_.remove(key)) dirty_ = true;
}

bool DefaultsStore::synchronize() {
  if (path_.empty() || !dirty_) return true;
  if (!WritePlistFile(path_, values_)) return false;
  // Cleared only after a successful write, so a failed save is tried again by the next call.
  dirty_ = false;
  return true;
}

DefaultsStore& StandardUserDefaults() {
  auto& s = Standard();
  if (!s) s = std::make_unique<DefaultsStore>();
  return *s;
}

// Destroys the store held before, so references taken from StandardUserDefaults() earlier dangle.
void InstallStandardUserDefaults(std::unique_ptr<DefaultsStore> store) { Standard() = std::move(store); }

std::string DefaultUserDefaultsPath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is skipped in favour of HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  std::string folder = base + "/vosk";
  MakeFolderPath(folder);
  return folder + "/defaults.plist";
}
