/*
 * Turns a path into a shown window: the dossier leads to an FID, the FID to a document, and the
 * document is moved into the window it was created with. It returns false when a step yields
 * nothing usable.
 */
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "import/fid.h"
#include "shell/viewwindow.h"
#include "shell/wrapper.h"

bool OpenDocumentWindow(const std::string& path) {
  Dossier dossier;
  dossier.file = path;
  dossier.path = path;
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  if (!fid) return false;
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), true);
  if (!doc) return false;
  // The window pointer is taken before the move, since doc is empty afterwards.
  if (auto* wrapper = dynamic_cast<Wrapper*>(doc->window)) {
    wrapper->adopt(std::move(doc));
    wrapper->rememberSavedForm();
    wrapper->showNow();
    return true;
  }
  auto* window = dynamic_cast<ViewWindow*>(doc->window);
  if (!window) return false;
  // The title reads *doc, so it is set before adopt takes the document.
  window->setWindowTitle(QString::fromStdString(CopyDocumentTitle(*doc)));
  window->adopt(std::move(doc));
  window->showNow();
  return true;
}
