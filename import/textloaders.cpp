/*
 * Reads an open file from its current position in 64 KiB chunks, failing once past limit.
 */
#include "import/textloaders.h"

bool ReadRestOfFile(std::FILE* file, std::string& content, size_t limit) {
  content.clear();
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) {
    content.append(buf, got);
    if (content.size() > limit) return false;
  }
  return !std::ferror(file);
}
