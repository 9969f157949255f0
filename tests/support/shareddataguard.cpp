// Every test process checks that it left the shared real-data folder as it found it: tests read
// those data sets and save only into copies (CI runs as root, so the folder's missing write bits
// stop nothing). Anything added, removed or rewritten there fails the process, naming the paths.
#include "tests/support/shareddataguard.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/testsupport.h"

namespace {

// Path -> (size, modification time in ns) of every entry below the folder, folders included (a
// file made and removed again still changes its folder's time).
using Snapshot = std::map<std::string, std::pair<long long, long long>>;

Snapshot Take(const std::string& root) {
  Snapshot shot;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::none, ec), end;
  auto note = [&shot](const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    shot[path] = {static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  };
  if (ec) return shot;
  note(root);
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    note(it->path().string());
  }
  return shot;
}

class SharedDataGuard : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = SharedDataDir();
    before_ = Take(root_);
  }
  void TearDown() override {
    if (before_.empty()) return;  // no shared data here
    const Snapshot after = Take(root_);
    std::string changed;
    for (const auto& [path, info] : after) {
      auto it = before_.find(path);
      if (it == before_.end()) changed += "\n  added: " + path;
      else if (it->second != info) changed += "\n  changed: " + path;
    }
    for (const auto& [path, info] : before_)
      if (!after.count(path)) changed += "\n  removed: " + path;
    if (!changed.empty()) ADD_FAILURE() << "the shared data folder was written into:" << changed;
  }

 private:
  std::string root_;
  Snapshot before_;
};

}  // namespace

void AddSharedDataGuard() { ::testing::AddGlobalTestEnvironment(new SharedDataGuard); }
