// The vosk executable given a folder and a file: it registers itself with the desktop of the
// user, touches nothing in the data it opened and leaves nothing behind when the desktop ends it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Every file below folder with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const std::string& folder) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
  // A folder has no file size, so it is listed with 0; its modification time still shows an entry
  // added or removed inside it.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    out[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  return out;
}

}  // namespace

TEST(AppDelegateLaunch, OpensArgumentsAndEndsCleanly) {
  TempDir home, tmp, data, runtime;
  fs::create_directories(data.file("exp/1"));
  std::ofstream(data.file("exp/1/acqus")) << "##TITLE= x\n##$TD= 16\n##$SW_h= 1000\n##$SFO1= 400\n##END=\n";
  // 64 zero bytes make up the 16 points of TD at four bytes each.
  std::ofstream(data.file("exp/1/fid"), std::ios::binary) << std::string(64, '\0');
  std::ofstream(data.file("notes.txt")) << "not a spectrum";
  // Taken before the fork, so the program cannot have touched the data yet.
  const auto before = Listing(data.path());

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setpgid(0, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("TMPDIR", tmp.path().c_str(), 1);
    const std::string folder = data.file("exp"), file = data.file("notes.txt");
    execl(VOSK_EXECUTABLE, VOSK_EXECUTABLE, folder.c_str(), file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the destructors, so the child does not remove the
    // folders the parent still uses.
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  int status = 0;
  // With WNOHANG, 0 means the child is still running; an early end, including the 127 of a failed
  // execl, returns its pid instead.
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended on its own";
  ::kill(pid, SIGTERM);
  // This wait also reaps the child, which as a zombie would still count as a member of its group
  // below.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child made itself a group leader, so -pid names the group. Signal 0 delivers nothing and
  // fails once no member remains.
  EXPECT_NE(::kill(-pid, 0), 0) << "a process of the group is left";

  EXPECT_TRUE(fs::exists(home.file("applications/net.vosk.Vosk.desktop")));
  EXPECT_TRUE(fs::exists(home.file("mime/packages/net.vosk.Vosk.xml")));
  // Times are compared too, so rewriting a file with the same bytes would normally show.
  EXPECT_EQ(Listing(data.path()), before);
  for (const auto& e : fs::directory_iterator(tmp.path())) ADD_FAILURE() << "left in TMPDIR: " << e.path();
}
