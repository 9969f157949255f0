/*
 * Writes a desktop entry and a file types package below a data folder, then runs the two database
 * tools on the folders just filled. The once-only form compares the executable's path with the one
 * kept in the defaults and stores it only after both files are written. A failed attempt is
 * therefore repeated at the next call, and a moved executable registers again. A tool that is
 * absent or fails does not change the result.
 */
#include "shell/desktopregistration.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/userdefaults.h"

extern char** environ;

namespace {

const char* kRegisteredKey = "iDesktopRegistration";

// A path quoted as desktop entries quote an argument of Exec.
std::string QuotedExec(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A single percent sign would begin a field code such as the %F in DesktopEntry, so a folder
    // named 50% is written as 50%%.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string DesktopEntry(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vosk\n"
         "GenericName=NMR Processing\n"
         "Comment=Read, process, draw and analyse NMR spectra\n"
         "Exec=" + QuotedExec(executable) + " %F\n"
         "Terminal=false\n"
         "Categories=Science;Chemistry;\n"
         "MimeType=application/x-vosk;application/x-vosk-jcamp-dx;application/x-vosk-jeol-jdf;"
         "application/x-vosk-fid;\n";
}

std::string MimeTypes() {
  // The type names must match the MimeType list in DesktopEntry, which ties them to the program.
  // The patterns fid and ser have no wildcard, so they match whole file names.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-vosk">
    <comment>Vosk document</comment>
    <glob pattern="*.vosk" weight="60"/>
  </mime-type>
  <mime-type type="application/x-vosk-jcamp-dx">
    <comment>JCAMP-DX spectrum</comment>
    <glob pattern="*.jdx" weight="60"/>
    <glob pattern="*.dx" weight="60"/>
  </mime-type>
  <mime-type type="application/x-vosk-jeol-jdf">
    <comment>JEOL spectrum</comment>
    <glob pattern="*.jdf" weight="60"/>
  </mime-type>
  <mime-type type="application/x-vosk-fid">
    <comment>NMR free induction decay</comment>
    <glob pattern="fid" weight="60"/>
    <glob pattern="ser" weight="60"/>
  </mime-type>
</mime-info>
)";
}

// The tool found on PATH, or empty.
std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    // An empty PATH element is skipped instead of giving a candidate in the root folder. For
    // "/usr/bin:/bin" start takes the values 0 and 9, then 14, which is past the length of 13 and
    // ends the loop.
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs a tool with one argument, directly (no shell), and waits for it.
void RunTool(const char* name, const std::string& argument) {
  const std::string tool = FindTool(name);
  if (tool.empty()) return;
  // By convention the first argument is the tool itself, and the null pointer ends the list. The
  // casts only satisfy the signature of posix_spawn; the strings must live until the spawn
  // returns.
  std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  int status = 0;
  // A signal can interrupt the wait, so it is repeated. Waiting also reaps the child, which would
  // otherwise stay behind as a zombie; its exit status is not used.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative or empty value is passed over, so the result never depends on the working
  // directory.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

bool RegisterWithDesktop(const std::string& executable, const std::string& dataHome) {
  if (executable.empty() || dataHome.empty()) return false;
  const std::string applications = dataHome + "/applications", mime = dataHome + "/mime";
  std::error_code ec;
  // The error code form does not throw. Its result is not read; success is judged by the two
  // writes below.
  std::filesystem::create_directories(applications, ec);
  std::filesystem::create_directories(mime + "/packages", ec);
  const std::string entry = DesktopEntry(executable), types = MimeTypes();
  // If the entry fails, the types file is not tried. The tools run only after both writes, because
  // they index what the folders contain.
  if (!WriteFileAtomically(applications + "/" + kDesktopId + ".desktop", entry) ||
      !WriteFileAtomically(mime + "/packages/" + kDesktopId + ".xml", types))
    return false;
  RunTool("update-mime-database", mime);
  RunTool("update-desktop-database", applications);
  return true;
}

void RegisterWithDesktopOnce(DefaultsStore& defaults, const std::string& executable) {
  const std::string* done = defaults.stringForKey(kRegisteredKey);
  if (done && *done == executable) return;
  // Without a data home the registration returns false, so nothing is remembered.
  if (RegisterWithDesktop(executable, UserDataHome())) defaults.setString(kRegisteredKey, executable);
}
