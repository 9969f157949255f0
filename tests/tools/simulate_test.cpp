// vosk-simulate on the spin-system fixtures, compared with stored expected output.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/support/testsupport.h"

namespace {

struct SimulateRun {
  int status;
  std::string output;
};

SimulateRun Simulate(const std::string& args) {
  std::string command = std::string(VOSK_SIMULATE) + " " + args + " 2>&1";
  SimulateRun r{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

TEST(Simulate, FixturesMatchTheirExpectedSummaries) {
  for (const char* name : {"ab", "aliases", "aaxx", "threesites"}) {
    SCOPED_TRACE(name);
    SimulateRun r = Simulate("'" + TestDataDir() + "/simulation/" + name + ".spins'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_SIMULATE_EXPECTED) + "/" + name + ".txt"));
  }
}

TEST(Simulate, WithoutAFileTheDefaultSimulation) {
  SimulateRun r = Simulate("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_SIMULATE_EXPECTED) + "/default.txt"));
}

TEST(Simulate, AFileWithoutSpinSystemsExitsOne) {
  TempDir dir;
  WriteTestFile(dir.file("x.spins"), "not a property list");
  SimulateRun r = Simulate(dir.file("x.spins"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "cannot read spin systems from " + dir.file("x.spins") + "\n");
}
