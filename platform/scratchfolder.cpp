/*
 * Creates a uniquely named folder through mkdtemp and, on destruction, removes it only if that
 * succeeded.
 */
#include "platform/scratchfolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

ScratchFolder::ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::string pattern = base + "/vosk-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700.
  if (::mkdtemp(name.data())) path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
