// Classic Mac files off the Mac: the AppleDouble sidecar that carries a file's Finder info and
// resource fork ("._name" beside it, or under "__MACOSX/" where an archive was unzipped), and a
// read-only parser of the resource map held in a resource fork.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// AppleDouble entry ids.
constexpr uint32_t kAppleDoubleResourceFork = 2;
constexpr uint32_t kAppleDoubleFinderInfo = 9;

// The bytes of entry id of an AppleDouble (or AppleSingle) file; none when the file is no such
// file, lacks the entry, or the entry reaches past its end.
std::optional<std::string_view> AppleDoubleEntry(std::string_view file, uint32_t id);
// The AppleDouble sidecar of a file: "dir/._name", else "__MACOSX/.../._name" in a folder above
// it (the layout of an unzipped Mac archive); none when there is neither.
std::optional<std::string> ReadAppleDoubleSidecar(const std::string& path);
// The resource fork of a file, from the first place that has one: the "name/..namedfork/rsrc"
// path, the "user.com.apple.ResourceFork" extended attribute, or entry 2 of the AppleDouble
// sidecar. None when there is no fork (or it is empty).
std::optional<std::string> ReadResourceFork(const std::string& path);

struct Resource {
  uint32_t type = 0;  // OSType
  int16_t id = 0;
  std::string name;   // Pascal name, empty when there is none
  std::string_view data;
};

// The resources of a fork, by type in the order of the type list and within a type in index
// order. The views point into the fork, which must outlive the result. None when the map is
// damaged anywhere (an offset or length beyond the fork, a count the map cannot hold).
std::optional<std::vector<Resource>> ParseResourceMap(std::string_view fork);
