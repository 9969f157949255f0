/*
 * Turns an experiment path into a subpath plus a level count relative to the manager file, and
 * back again, by comparing bytes and without asking the file system.
 */
#include "crosspeaks/cpmpath.h"

#include <algorithm>
#include <vector>

RelativeExperimentPath RelativePath(const std::string& experimentPath, const std::string& managerPath) {
  const size_t common = static_cast<size_t>(
      std::mismatch(experimentPath.begin(), experimentPath.end(), managerPath.begin(), managerPath.end()).first -
      experimentPath.begin());
  // The "/" strictly before the difference; the paths are absolute, so one is there.
  size_t slash = common == 0 ? std::string::npos : experimentPath.rfind('/', common - 1);
  if (slash == std::string::npos) slash = 0;
  RelativeExperimentPath r;
  r.subpath = experimentPath.substr(slash);
  if (r.subpath.empty() || r.subpath[0] != '/') r.subpath.insert(r.subpath.begin(), '/');
  // For "/a/b/x" and manager "/a/c/m.cpm" the first 3 bytes agree, the subpath is "/b/x" and
  // "c/m.cpm" holds one "/", so levels up is 2.
  r.levelsUp = 1 + static_cast<int>(std::count(managerPath.begin() + static_cast<std::ptrdiff_t>(common),
                                               managerPath.end(), '/'));
  return r;
}

std::optional<std::string> AbsolutePath(const std::string& managerPath, const RelativeExperimentPath& relative) {
  std::vector<size_t> slashes;
  for (size_t i = 0; i < managerPath.size(); ++i)
    if (managerPath[i] == '/') slashes.push_back(i);
  const int n = relative.levelsUp;
  if (n < 1 || static_cast<size_t>(n) > slashes.size()) return std::nullopt;
  // With the same paths the slashes lie at 0, 2 and 4; n = 2 picks 2, and "/a" + "/b/x" restores
  // the path.
  return managerPath.substr(0, slashes[slashes.size() - static_cast<size_t>(n)]) + relative.subpath;
}
