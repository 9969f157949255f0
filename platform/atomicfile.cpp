/*
 * Moves whole files between disk and memory with raw POSIX calls, so each exit path closes its own
 * descriptor. Reading gathers chunks under a byte limit; writing fills a temporary sibling, syncs
 * it and only then renames it over the target. The functions share no state and report failure as
 * false.
 */
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

bool ReadWholeFile(const std::string& path, std::string& out, uint64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // The file can grow after fstat, so the limit is checked again before each append.
    if (out.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Keep the permissions of the file being replaced, or the usual ones for a new file.
  struct stat st {};
  mode_t mode = 0644;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // mkstemp creates the file readable by its owner only, so the mode must be set before the rename
  // publishes it.
  if (ok) ok = ::fchmod(fd, mode) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

bool MakeFolderPath(const std::string& folder) {
  // For "/a/b" the loop makes "/a" and the last call "/a/b"; mkdir also fails on existing folders,
  // so its results are ignored and stat decides.
  for (size_t i = 1; i < folder.size(); ++i)
    if (folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
