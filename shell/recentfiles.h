// The recent files: the POSIX path of each file opened by the user and the title its menu item
// shows, most recent first, at most ten. The menu is a view of this list; it is told of every
// change. Items carry the path, so that two files with the same title open each their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class DefaultsStore;
struct FID;

struct RecentFiles {
  static constexpr size_t kMaximum = 10;
  std::vector<std::string> paths;   // "iRecentPaths"
  std::vector<std::string> titles;  // "iRecentTitles"
  std::function<void()> changed;

  // Puts path at the top: an entry with the same path goes, else the tenth when the list is full.
  void add(const std::string& path, const std::string& title);
  // The index of path, or -1.
  int find(const std::string& path) const;
  void remove(size_t index);
  void removeAll();
  // From the user defaults: arrays of strings, cut to the shorter one; anything else is ignored.
  void load(const DefaultsStore& defaults);
  void save(DefaultsStore& defaults) const;
};

// RecentPaths and RecentTitles of the program.
RecentFiles& TheRecentFiles();

// After a successful opening in mode 1: the title made from the descriptor and the path of its
// file; without a descriptor (the cross peaks manager) the last component of path.
void AddRecentFile(const FID* fid, const std::string& path);
// The item of a recent file chosen: opens the path; when that fails the entry goes.
bool OpenRecent(const std::string& path);
