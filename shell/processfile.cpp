#include "shell/processfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "document/documentwindow.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "import/fid.h"
#include "platform/services.h"
#include "shell/openinghooks.h"
#include "shell/recentfiles.h"

void AlertTooManyWindows() { RunSimpleAlert("Too Many Document Windows", "you can't exceed the maximum of 30"); }

namespace {

enum class Found { Nothing, Answer, Replaced, GiveUp };



// Step 4: an open document that already shows the file. Answer: result holds what to give back
// (possibly none); Replaced: the document that showed it was saved and closed, go on opening.
Found AlreadyOpen(const Dossier& dossier, int mode, NMRdocument* host, NMRdocument*& result) {
  const std::vector<NMRdocument*> documents = gDocuments;  // saving or closing may change the list
  int compared = 0;
  for (NMRdocument* doc : documents) {
    if (++compared > kMaximumComparedDocuments) break;
    int answer = IsDocumentOpen(*doc, dossier);
    if (answer == 0) continue;
    if (answer == 128) {
      result = doc;
      return Found::Answer;
    }
    if (!host) {
      if (doc->window) doc->window->showNow();
      result = doc;
      return Found::Answer;
    }
    if (doc == host) {
      result = answer == 1 ? host : nullptr;
      return Found::Answer;
    }
    if (!SaveDocumentHook(*doc)) {
      result = nullptr;
      return Found::Answer;
    }
    DiscardDocument(*doc);
    return Found::Replaced;
  }
  if (static_cast<int>(documents.size()) >= kMaximumComparedDocuments) {
    if (mode == 1) AlertTooManyWindows();
    return Found::GiveUp;
  }
  return Found::Nothing;
}

}  // namespace

Opened ProcessFile(const std::string& path, int mode, NMRdocument* host) {
  Opened opened;
  // 1-2. The file, or a folder to walk.
  struct stat st {};
  if (path.empty() || path.size() >= 1024 || ::stat(path.c_str(), &st) != 0) {
    if (mode == 1) RunSimpleAlert("Failed to Read the file", "The file can't be found");
    return opened;
  }
  if (S_ISDIR(st.st_mode)) {
    ProcessFolder(path, nullptr);
    opened.document = gFrontDocument;
    return opened;
  }
  // 3. The dossier.
  Dossier dossier;
  dossier.file = path;
  dossier.path = path;
  if (FillDossier(dossier) != 0) return opened;
  // 4. Already open.
  NMRdocument* existing = nullptr;
  switch (AlreadyOpen(dossier, mode, host, existing)) {
    case Found::Answer:
      opened.document = existing;
      return opened;
    case Found::GiveUp:
      return opened;
    case Found::Nothing:
    case Found::Replaced:
      break;
  }
  // 5. Format detection.
  XFileResult read = ReadXFile(&dossier, mode == 1);
  if (read.crossPeaksManager) {
    opened.crossPeaksManager = true;
    if (mode == 1 && !host) AddRecentFile(nullptr, path);
    return opened;
  }
  if (!read.fid) return opened;
  // 6. The document, with its window unless it is a guest.
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(read.fid), host == nullptr);
  if (!doc) return opened;
  opened.document = doc.get();
  if (host) {
    opened.guest = std::move(doc);
    return opened;
  }
  // 7. The recent files.
  if (mode == 1 && doc->fid) AddRecentFile(doc->fid.get(), path);
  opened.document = KeepDocument(std::move(doc));
  return opened;
}

bool StillAlive(const NMRdocument* doc) {
  return doc && std::find(gDocuments.begin(), gDocuments.end(), doc) != gDocuments.end();
}
