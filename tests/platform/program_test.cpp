// Other programs as processes: arguments passed as they are, a time limit that kills.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "platform/program.h"
#include "platform/qt/qtprogram.h"
#include "platform/scratchfolder.h"
#include "tests/support/testsupport.h"

namespace {

// Installs the Qt process runner for a scope. InstallProgramRunner hands back the runner it
// replaces, and the destructor reinstalls that one.
struct ScopedRunner {
  ScopedRunner() : previous(InstallProgramRunner(RunQtProcess)) {}
  ~ScopedRunner() { InstallProgramRunner(previous); }
  ProgramRunner previous;
};

std::string Script(const TempDir& dir, const std::string& body) {
  const std::string path = dir.file("program");
  WriteTestFile(path, "#!/bin/sh\n" + body);
  // The execute permission lets the script be started directly by its path.
  chmod(path.c_str(), 0755);
  return path;
}

TEST(Program, ArgumentsReachTheProgramUntouched) {
  ScopedRunner runner;
  TempDir dir;
  // Brackets around each argument make its boundaries visible in the output, so a split or joined
  // argument would show.
  const std::string program = Script(dir, "for a in \"$@\"; do printf '[%s]' \"$a\"; done\nexit 3\n");
  // A shell would split, expand or run these texts; they must arrive as four plain arguments.
  const ProgramResult r = RunProgram(program, {"a b", "$(touch x)", "; rm -rf /", "-O"});
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 3);
  // The program started and finished, yet ok() is false because its exit code is 3.
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.output, "[a b][$(touch x)][; rm -rf /][-O]");
  EXPECT_FALSE(RunProgram("program", {}).started);  // only absolute paths
  EXPECT_FALSE(RunProgram(dir.file("missing"), {}).started);
}

TEST(Program, AProgramPastItsTimeIsKilled) {
  ScopedRunner runner;
  TempDir dir;
  // exec replaces the shell with sleep in the same process, so killing that process ends the
  // sleeper too and leaves no child behind.
  const std::string program = Script(dir, "echo started\nexec sleep 20\n");
  const auto t0 = std::chrono::steady_clock::now();
  const ProgramResult r = RunProgram(program, {}, 300);
  // Far below the 20 seconds the script would take, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.finished);
  EXPECT_FALSE(r.ok());
}

TEST(Program, FoundOnlyInAbsoluteFoldersOfThePath) {
  TempDir dir;
  Script(dir, "exit 0\n");
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  // The two relative entries come first and must be passed over in favour of the absolute folder.
  setenv("PATH", (".:relative:" + dir.path()).c_str(), 1);
  EXPECT_EQ(FindProgram("program"), dir.file("program"));
  EXPECT_EQ(FindProgram("../program"), "");
  EXPECT_EQ(FindProgram("nothing-of-that-name"), "");
  // The checks above are EXPECTs, which do not end the test, so this line is reached even when one
  // fails.
  setenv("PATH", saved.c_str(), 1);
}

TEST(Program, ScratchFoldersArePrivateAndGo) {
  std::string path;
  {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.ok());
    path = scratch.path();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Leaves a file behind, so the removal at the end of the block has to cope with a folder that
    // is not empty.
    WriteTestFile(scratch.file("a.mol"), "x");
  }
  struct stat st {};
  EXPECT_NE(stat(path.c_str(), &st), 0);
}

}  // namespace
