#include "tests/tools/inspect_open.h"

#include "platform/services.h"

std::unique_ptr<FID> OpenForInspection(const std::string& path) {
  if (path == "blank:") {
    auto fid = EmptyBox(nullptr, nullptr);
    fid->label = "Vosk";
    return fid;
  }
  // Format detection is not part of this build yet: every file is of an unknown format.
  RunSimpleAlert("Failed to Read the file", "This format is unknown");
  return nullptr;
}
