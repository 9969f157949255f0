// Generated folder trees of small Bruker experiments, and a scope in which new documents get
// recording windows, so that opening runs headless.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/documentwindow.h"
#include "document/nmrdocument.h"
#include "shell/openinghooks.h"
#include "shell/recentfiles.h"
#include "shell/wrapperhooks.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

namespace opening {

inline void MakeFolder(const std::string& path) { ::mkdir(path.c_str(), 0755); }

inline void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A 1D proton experiment folder (acqus and fid) of 256 complex points with one line.
inline void WriteExperiment(const std::string& folder) {
  MakeFolder(folder);
  WriteText(folder + "/acqus",
            "##TITLE= Parameter file\n##JCAMPDX= 5.0\n##$AQ_mod= 3\n##$BF1= 400.13\n##$BYTORDA= 0\n"
            "##$DTYPA= 0\n##$NUC1= <1H>\n##$O1= 1880\n##$PARMODE= 0\n##$SFO1= 400.13188\n"
            "##$SW_h= 4000\n##$TD= 512\n##$DIGMOD= 0\n##$NS= 1\n##END=\n");
  std::vector<int32_t> points;
  for (int i = 0; i < 256; ++i) {
    double t = i / 4000.0, decay = std::exp(-t * 20);
    points.push_back(static_cast<int32_t>(1e6 * decay * std::cos(2 * M_PI * 500 * t)));
    points.push_back(static_cast<int32_t>(1e6 * decay * std::sin(2 * M_PI * 500 * t)));
  }
  std::ofstream(folder + "/fid", std::ios::binary)
      .write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * 4));
}

// Windows for every new document, the recent files emptied, and every document freed at the end.
struct OpeningScope {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  ScopedDocumentHooks hooks;
  OpeningHooks previousOpening;
  WrapperHooks previousShell;
  std::vector<std::unique_ptr<RecordingWindow>> windows;
  TempDir dir;

  OpeningScope() : previousOpening(InstallOpeningHooks({})), previousShell(InstallWrapperHooks({})) {
    hooks->createWindow = [this](NMRdocument& d) {
      windows.push_back(std::make_unique<RecordingWindow>());
      d.window = windows.back().get();
      return true;
    };
    TheRecentFiles().removeAll();
  }
  ~OpeningScope() {
    DiscardAllDocuments();
    InstallOpeningHooks(std::move(previousOpening));
    InstallWrapperHooks(std::move(previousShell));
    TheRecentFiles().removeAll();
  }
  std::string path(const std::string& name) const { return dir.file(name); }
  size_t alertsTitled(const std::string& title) {
    size_t n = 0;
    for (const auto& a : services->alerts) n += a.title == title;
    return n;
  }
};

}  // namespace opening
