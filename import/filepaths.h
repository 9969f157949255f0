// Small path and file helpers of the importers: companion files of a data set are found by
// replacing the last component (or the extension) of its path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The last component of a path ("a/b/fid" -> "fid"); trailing slashes are ignored.
std::string LastComponent(const std::string& path);
// The path with its last component replaced by name, which may itself hold slashes
// ("a/b/fid" + "pdata/1/procs" -> "a/b/pdata/1/procs"). A path without a slash becomes name.
std::string WithLastComponent(const std::string& path, std::string_view name);
// The extension of a file name: the text after its last "." (none when there is no ".").
std::optional<std::string> ExtensionOf(const std::string& name);
// The path with the extension of its last component replaced (none when it has none).
std::optional<std::string> WithExtension(const std::string& path, std::string_view extension);

bool IsFile(const std::string& path);    // exists and is a regular file (not a folder, pipe or device)
bool IsFolder(const std::string& path);
// Size in bytes of a regular file, none when it cannot be looked at.
std::optional<uint64_t> FileSize(const std::string& path);
// Reads exactly length bytes at offset of a regular file into out; false on any failure or a
// short file.
bool ReadFileBytes(const std::string& path, uint64_t offset, size_t length, std::string& out);
