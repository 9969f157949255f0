// Whole-file reads and crash-safe writes: a file is written to a temporary sibling and renamed
// over the target, so a reader never sees a half-written file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the whole file; false when it cannot be opened or read. A limit (bytes) guards against
// reading something absurdly large by mistake.
bool ReadWholeFile(const std::string& path, std::string& out, uint64_t limit = uint64_t(1) << 32);

// Writes bytes to path through a temporary file in the same folder, flushed and renamed.
// On failure the target is left as it was and the temporary file is removed.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Makes a folder and the folders above it that are missing (like mkdir -p). True when it exists.
bool MakeFolderPath(const std::string& folder);
