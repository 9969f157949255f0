// Opening data sets and saved documents the way the program does, with a recording window, for
// the saved-document and guest tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/saveddocument.h"
#include "import/detect.h"
#include "platform/atomicfile.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

// Windows for every document opened while it lives.
struct TestWindows {
  ScopedDocumentHooks hooks;
  std::vector<std::unique_ptr<RecordingWindow>> windows;
  TestWindows() {
    hooks->createWindow = [this](NMRdocument& d) {
      windows.push_back(std::make_unique<RecordingWindow>());
      d.window = windows.back().get();
      return true;
    };
  }
};

// The document of a file or data folder; none when it cannot be read.
inline std::unique_ptr<NMRdocument> OpenDocument(const std::string& path, bool withWindow = true) {
  Dossier dossier;
  dossier.file = path;
  dossier.path = path;
  if (FillDossier(dossier) != 0) return nullptr;
  XFileResult read = ReadXFile(&dossier, true);
  if (!read.fid) return nullptr;
  return NewNMRdocument(std::move(read.fid), withWindow);
}

// A copy of a shared data set in a temporary folder (the shared data are never written).
inline std::string CopySharedData(const TempDir& dir, const std::string& relative, const std::string& as) {
  const std::string to = dir.file(as);
  std::filesystem::copy(SharedDataPath(relative), to, std::filesystem::copy_options::recursive);
  return to;
}

inline std::string FileBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}
