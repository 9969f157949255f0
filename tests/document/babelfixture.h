// Open Babel for the tests: fake "obabel" and "obprop" shell scripts in a temporary folder (they
// log their arguments, one per line, and the mode of the folder of their input), or the real
// programs when installed; QProcess runs them.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "document/openbabel.h"
#include "platform/atomicfile.h"
#include "platform/qt/qtprogram.h"
#include "tests/document/drawfixtures.h"
#include "tests/support/testsupport.h"

class ScopedOpenBabel {
 public:
  // Fake programs: obprop prints propOutput (then exits with propExit, after sleeping sleepSeconds);
  // obabel copies its input to the -O file, adding or removing hydrogens as the option asks.
  // Turns on "use Open Babel" in the preferences in place (a record of its own when none is).
  ScopedOpenBabel() : runner_(InstallProgramRunner(RunQtProcess)) {
    if (!global) prefs_.emplace();
    global->flags |= kPrefUseOpenBabel;
  }
  ~ScopedOpenBabel() {
    SetOpenBabelPrograms(previous_);
    InstallProgramRunner(runner_);
  }

  void useFakes(const std::string& propOutput, int propExit = 0, int sleepSeconds = 0, int timeoutMs = kProgramTimeoutMs) {
    const std::string log = dir_.file("log");
    WriteTestFile(dir_.file("out.txt"), propOutput);
    WriteTestFile(dir_.file("obprop"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log + "'; done\n" +
                                           "stat -c %a \"$(dirname \"$1\")\" >> '" + log + "'\n" +
                                           (sleepSeconds ? "sleep " + std::to_string(sleepSeconds) + "\n" : "") +
                                           "cat '" + dir_.file("out.txt") + "'\nexit " + std::to_string(propExit) + "\n");
    WriteTestFile(dir_.file("obabel"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log + "'; done\n" +
                                           "stat -c %a \"$(dirname \"$1\")\" >> '" + log + "'\n" +
                                           "cp \"$1\" \"$3\"\n");
    chmod(dir_.file("obprop").c_str(), 0755);
    chmod(dir_.file("obabel").c_str(), 0755);
    previous_ = SetOpenBabelPrograms(OpenBabelPrograms{dir_.file("obabel"), dir_.file("obprop"), timeoutMs});
  }
  // The real programs; false when Open Babel is not installed.
  bool useReal() {
    OpenBabelPrograms real{FindProgram("obabel"), FindProgram("obprop")};
    previous_ = SetOpenBabelPrograms(real);
    return !real.converter.empty() && !real.properties.empty();
  }
  // No Open Babel at all.
  void useNone() { previous_ = SetOpenBabelPrograms(OpenBabelPrograms{}); }

  std::string log() const {
    std::string text;
    ReadWholeFile(dir_.file("log"), text);
    return text;
  }
  const TempDir& dir() const { return dir_; }

 private:
  std::optional<ScopedPreferences> prefs_;
  TempDir dir_;
  ProgramRunner runner_;
  std::optional<OpenBabelPrograms> previous_;
};
