// vosk-simulate on the spin-system fixtures, compared with stored expected output.
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Exit code and merged output of one run; status stays -1 when the pipe cannot be opened or the
// command does not exit normally.
struct SimulateRun {
  int status;
  std::string output;
};

// The shell parses args, so a path that may hold spaces needs its own quotes. Standard error joins
// standard output, so an unexpected message also spoils an exact comparison.
SimulateRun Simulate(const std::string& args) {
  std::string command = std::string(VOSK_SIMULATE) + " " + args + " 2>&1";
  SimulateRun r{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  // The pipe is drained to its end first; closing it earlier could stop a program that is still
  // writing.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A row "12.5,3" becomes {12.5, 3}. A row without a comma ends the reading, which the caller sees
// as a differing count.
std::vector<std::pair<double, double>> ReadPoints(const std::string& csv) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) break;
    points.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
  }
  return points;
}

}  // namespace

// The points of a line spectrum and of a two-site exchange, within 1e-6 of their peak.
TEST(Simulate, PointsMatchTheirExpectedFiles) {
  for (const char* name : {"ab", "exchange"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    SimulateRun r = Simulate("'" + TestDataDir() + "/simulation/" + name + ".spins' --points " + dir.file("p.csv"));
    EXPECT_EQ(r.status, 0) << r.output;
    const auto got = ReadPoints(ReadTestFile(dir.file("p.csv")));
    const auto expected = ReadPoints(ReadTestFile(std::string(VOSK_SIMULATE_EXPECTED) + "/" + name + ".csv"));
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_GT(got.size(), 100u);
    double peak = 0;
    // The largest magnitude sets the tolerance for values: a peak of 250 allows 2.5e-4.
    for (const auto& p : expected) peak = std::max(peak, std::fabs(p.second));
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_NEAR(got[i].first, expected[i].first, 1e-6) << i;
      ASSERT_NEAR(got[i].second, expected[i].second, 1e-6 * peak) << i;
    }
  }
}

TEST(Simulate, FixturesMatchTheirExpectedSummaries) {
  for (const char* name : {"ab", "aliases", "aaxx", "threesites", "exchange"}) {
    SCOPED_TRACE(name);
    SimulateRun r = Simulate("'" + TestDataDir() + "/simulation/" + name + ".spins'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_SIMULATE_EXPECTED) + "/" + name + ".txt"));
  }
}

// Factory settings keep this summary independent of saved user defaults.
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
  // The program returns before printing any summary, so this message is the whole output.
  EXPECT_EQ(r.output, "cannot read spin systems from " + dir.file("x.spins") + "\n");
}
