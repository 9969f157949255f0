/*
 * Splits and rebuilds slash-separated paths as plain strings, and queries or reads files through
 * POSIX calls. The path functions never touch the disk; WithExtension is built from LastComponent
 * and WithLastComponent. The file queries use stat, so a symbolic link counts as whatever it
 * points to.
 */
#include "import/filepaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // The loop above stops at one character, so "/" keeps its slash and yields an empty component.
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string WithLastComponent(const std::string& path, std::string_view name) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return std::string(name);
  return p.substr(0, slash + 1) + std::string(name);
}

std::optional<std::string> ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  // ".fid" gives "fid", and "run." gives an empty extension rather than none.
  return name.substr(dot + 1);
}

std::optional<std::string> WithExtension(const std::string& path, std::string_view extension) {
  std::string last = LastComponent(path);
  // Searching only the last component keeps folder dots out: "a.b/run" has no extension, while
  // "a.b/run.fid" with "par" becomes "a.b/run.par".
  size_t dot = last.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return WithLastComponent(path, last.substr(0, dot + 1) + std::string(extension));
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool ReadFileBytes(const std::string& path, uint64_t offset, size_t length, std::string& out) {
  // Non-blocking, and regular files only: a pipe or device never holds up detection.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // Checking the open descriptor, not the path, ties the answer to the file actually read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.assign(length, '\0');
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    // Zero means end of file, negative an error; both leave done short, so out is cleared below.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != length) {
    out.clear();
    return false;
  }
  return true;
}
