#include "tests/tools/inspect_open.h"

#include "import/detect.h"

std::unique_ptr<FID> OpenForInspection(const std::string& path) {
  if (path == "blank:") return ReadXFile(nullptr, true).fid;
  Dossier dossier;
  dossier.file = path;
  dossier.path = path;
  FillDossier(dossier);  // a missing file is left to detection, which reports it as unknown
  return ReadXFile(&dossier, true).fid;
}
