// Other programs run as processes: the program by its absolute path, its arguments passed
// directly (never through a command shell), standard input closed, standard output collected,
// and a time limit after which the process is killed. The program installs the runner of its
// platform backend (QProcess); without one nothing can be started.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramResult {
  bool started = false;   // the process could be started
  bool finished = false;  // it ended by itself within the time limit (not killed, not crashed)
  int exitCode = -1;
  std::string output;     // its standard output
  // Started, ended by itself and reported success.
  bool ok() const { return started && finished && exitCode == 0; }
};

inline constexpr int kProgramTimeoutMs = 30000;

using ProgramRunner = std::function<ProgramResult(const std::string& program,
                                                  const std::vector<std::string>& arguments, int timeoutMs)>;
// Installs a runner (none: nothing can be started) and returns the previous one.
ProgramRunner InstallProgramRunner(ProgramRunner runner);

// Runs the program (an absolute path) with the arguments and waits for it, at most timeoutMs;
// a program that takes longer is killed and counts as failed. A relative program path is not
// started.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs = kProgramTimeoutMs);

// The absolute path of an executable file of that name in a folder of the PATH (absolute
// folders only, in order); empty when there is none. A name holding a slash is not looked up.
std::string FindProgram(const std::string& name);
