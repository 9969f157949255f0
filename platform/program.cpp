/*
 * Starts other programs through one replaceable runner kept for the whole process, and finds
 * programs by name in the PATH. RunProgram checks the path and the runner first, and a refusal
 * comes back as a default ProgramResult, whose started is false.
 */
#include "platform/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

// Built on first use, so a runner can be installed even while other static objects are being
// constructed.
ProgramRunner& Runner() {
  static ProgramRunner runner;
  return runner;
}

// stat follows links, so a link to an executable counts. The regular-file test keeps out folders,
// whose execute bit means search permission.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ProgramRunner InstallProgramRunner(ProgramRunner runner) { return std::exchange(Runner(), std::move(runner)); }

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  if (program.empty() || program.front() != '/' || !Runner()) return {};
  return Runner()(program, arguments, timeoutMs);
}

std::string FindProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty() || folder.front() != '/') continue;  // "." and relative entries are not searched
    std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}
