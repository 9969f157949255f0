// The scripts menu as a tree read from the scripts folder: folders become submenus, ".lua" files
// items that carry the script's path. The program runs no script itself; the items tell the
// script runner which one was chosen.
#pragma once

#include <string>
#include <vector>

struct ScriptMenuItem {
  std::string title;         // the folder's name, or the script's name without ".lua"
  std::string path;          // the folder or the script
  std::string key;           // "2" to "9" for the first eight scripts at the top level, else empty
  bool folder = false;
  std::string submenuTitle;  // a folder's relative path: relative + name + "/"
  std::vector<ScriptMenuItem> items;
};

// The deepest sub-folder read below the scripts folder.
inline constexpr int kScriptFolderDepth = 8;

// The items of folder, in file-system order. A symbolically linked folder is not followed (a link
// to an outer folder would never end), and nothing deeper than kScriptFolderDepth is read.
std::vector<ScriptMenuItem> FolderMenu(const std::string& folder, const std::string& relative = {});
