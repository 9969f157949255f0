/*
 * Reads a scripts folder recursively into a tree of menu items. FolderMenu starts at depth 0, and
 * Read calls itself for real sub-folders, extending the relative path. Entries that cannot be
 * examined and files that are not scripts are left out.
 */
#include "shell/foldermenu.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool IsScriptName(const std::string& name) {
  // The length test keeps out a file named just ".lua", whose title would be empty.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0;
}

std::vector<ScriptMenuItem> Read(const std::string& folder, const std::string& relative, int depth) {
  std::vector<ScriptMenuItem> items;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return items;
  int keys = 0;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat link {}, target {};
    if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &target) != 0) continue;
    ScriptMenuItem item;
    item.path = path;
    if (S_ISDIR(target.st_mode)) {
      // lstat sees the link itself and stat its target, so a linked folder is dropped while a
      // linked script still counts.
      if (S_ISLNK(link.st_mode) || depth >= kScriptFolderDepth) continue;
      item.folder = true;
      item.title = name;
      item.submenuTitle = relative + name + "/";
      item.items = Read(path, item.submenuTitle, depth + 1);
    } else if (IsScriptName(name)) {
      item.title = name.substr(0, name.size() - 4);
      // Folders use up no key: the third script read at the top level gets 2 + 2, "4".
      if (relative.empty() && keys < 8) item.key = std::to_string(2 + keys++);
    } else {
      continue;
    }
    items.push_back(std::move(item));
  }
  ::closedir(dir);
  return items;
}

}  // namespace

std::vector<ScriptMenuItem> FolderMenu(const std::string& folder, const std::string& relative) {
  return Read(folder, relative, 0);
}
