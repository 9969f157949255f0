/*
 * Locates the data folders, makes scratch folders, swaps in recording services and moves whole
 * files as bytes. Set-up failures in the scratch folder and in writing are reported as test
 * failures, not thrown. The two scoped classes undo their work in their destructors.
 */
#include "tests/support/testsupport.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string SharedDataDir() {
  // An empty variable counts as unset and falls back to the built-in folder.
  if (const char* env = std::getenv("VOSK_DATA"); env && *env) return env;
  return VOSK_SHARED_DATA_DIR;
}

std::string TestDataDir() { return VOSK_TEST_DATA_DIR; }

bool SharedDataExists(const std::string& relative) {
  struct stat st {};
  return ::stat(SharedDataPath(relative).c_str(), &st) == 0;
}

std::string SharedDataPath(const std::string& relative) {
  return relative.empty() ? SharedDataDir() : SharedDataDir() + "/" + relative;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vosk-test-XXXXXX").string();
  // mkdtemp replaces the X characters inside tmpl itself, so it needs a writable buffer.
  char* made = ::mkdtemp(tmpl.data());
  path_ = made ? made : "";
  if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

ScopedRecordingServices::ScopedRecordingServices() {
  auto r = std::make_unique<RecordingServices>();
  // The plain pointer is kept because the move below hands ownership to the installed services.
  recording_ = r.get();
  previous_ = InstallServices(std::move(r));
}

ScopedRecordingServices::~ScopedRecordingServices() { InstallServices(std::move(previous_)); }

void WriteTestFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
