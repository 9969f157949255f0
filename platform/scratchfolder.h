// A private temporary folder (mode 0700, a unique name under $TMPDIR or /tmp) for files handed
// to other programs; the folder and everything in it are removed when the object goes.
#pragma once

#include <string>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // False when the folder could not be made.
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of a file of that name inside the folder (the name has no slash).
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
