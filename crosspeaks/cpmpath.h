// The experiment paths of a manager file, relative to the file itself: a "subpath" beginning
// with "/" and the number of "levels up" from the manager file at which it hangs.
#pragma once

#include <optional>
#include <string>

struct RelativeExperimentPath {
  std::string subpath;
  int levelsUp = 1;
};

// Walks both paths while their bytes agree; from the first difference steps back in the
// experiment path to the "/" before it, which starts the subpath; levels up is 1 plus the "/"
// left in the manager path from the difference on.
RelativeExperimentPath RelativePath(const std::string& experimentPath, const std::string& managerPath);
// The manager path cut before its n-th "/" from the end (n = levels up), then the subpath; none
// when levels up is below 1 or deeper than the manager path.
std::optional<std::string> AbsolutePath(const std::string& managerPath, const RelativeExperimentPath& relative);
