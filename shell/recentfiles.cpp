/*
 * Keeps the recent files as two parallel vectors, where one index gives both a path and its title,
 * and moves them to and from the user defaults. AddRecentFile picks the title and feeds add, while
 * OpenRecent drops an entry whose file no longer opens. Whatever changes one vector must change
 * the other in the same call; the changed callback, when set, runs after both agree again.
 */
#include "shell/recentfiles.h"

#include <algorithm>

#include "import/fid.h"
#include "platform/userdefaults.h"
#include "shell/processfile.h"

namespace {

// A missing value or one that is not an array gives an empty list, so a first start loads no
// entries.
std::vector<std::string> Strings(const PValue* array) {
  std::vector<std::string> out;
  if (!array || !array->isArray()) return out;
  for (const PValue& v : array->elements()) {
    if (!v.string()) return {};  // a wrong-typed entry spoils the list
    out.push_back(*v.string());
  }
  return out;
}

PValue Array(const std::vector<std::string>& strings) {
  PValue a = PValue::Array();
  for (const std::string& s : strings) a.append(PValue::String(s));
  return a;
}

}  // namespace

void RecentFiles::add(const std::string& path, const std::string& title) {
  int found = find(path);
  if (found >= 0) {
    paths.erase(paths.begin() + found);
    titles.erase(titles.begin() + found);
  } else if (paths.size() >= kMaximum) {
    // A full list is cut to nine here so that the insertion below brings it back to ten.
    paths.resize(kMaximum - 1);
    titles.resize(kMaximum - 1);
  }
  paths.insert(paths.begin(), path);
  titles.insert(titles.begin(), title);
  if (changed) changed();
}

int RecentFiles::find(const std::string& path) const {
  auto it = std::find(paths.begin(), paths.end(), path);
  return it == paths.end() ? -1 : static_cast<int>(it - paths.begin());
}

void RecentFiles::remove(size_t index) {
  if (index >= paths.size()) return;
  paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(index));
  titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(index));
  if (changed) changed();
}

void RecentFiles::removeAll() {
  paths.clear();
  titles.clear();
  if (changed) changed();
}

void RecentFiles::load(const DefaultsStore& defaults) {
  paths = Strings(defaults.objectForKey("iRecentPaths"));
  titles = Strings(defaults.objectForKey("iRecentTitles"));
  // Five paths with three titles keep the first three of each; a spoiled title list empties the
  // paths too.
  size_t n = std::min({paths.size(), titles.size(), kMaximum});
  paths.resize(n);
  titles.resize(n);
  if (changed) changed();
}

void RecentFiles::save(DefaultsStore& defaults) const {
  defaults.setObject("iRecentPaths", Array(paths));
  defaults.setObject("iRecentTitles", Array(titles));
}

RecentFiles& TheRecentFiles() {
  static RecentFiles recent;
  return recent;
}

void AddRecentFile(const FID* fid, const std::string& path) {
  if (fid) {
    TheRecentFiles().add(fid->file, CreateTitle(*fid, 0));
    return;
  }
  size_t slash = path.rfind('/');
  TheRecentFiles().add(path, slash == std::string::npos ? path : path.substr(slash + 1));
}

bool OpenRecent(const std::string& path) {
  if (ProcessFile(path, 1)) return true;
  // Looked up only after the attempt, so the index fits the list as it is now.
  int index = TheRecentFiles().find(path);
  if (index >= 0) TheRecentFiles().remove(static_cast<size_t>(index));
  return false;
}
