/*
 * Carries out the application's commands for new documents, web addresses, the about panel and the
 * Open Babel offer. The three new-document commands get a FID from a reader or a hook and pass it
 * to OpenInWindow(), which builds the document and gives it up to KeepDocument(). Functions in
 * TheDelegateHooks() supply spectra or stand in for the browser and the question box. The offer is
 * delayed by a timer, and a refusal is remembered in the user defaults.
 */
#include "shell/applicationcommands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/openbabel.h"
#include "import/detect.h"
#include "import/fid.h"
#include "platform/userdefaults.h"
#include "shell/delegatehooks.h"
#include "shell/desktopregistration.h"
#include "shell/openinghooks.h"
#include "shell/openpanel.h"

namespace {

// A null from any stage ends the chain and is returned, so callers need no checks of their own.
// The returned pointer does not own the document.
NMRdocument* OpenInWindow(std::unique_ptr<FID> fid) {
  if (!fid) return nullptr;
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), true);
  return doc ? KeepDocument(std::move(doc)) : nullptr;
}

}  // namespace

NMRdocument* NewContainer() { return OpenInWindow(ReadXFile(nullptr, false).fid); }

NMRdocument* NewSpectrum() {
  const auto& theory = TheDelegateHooks().dummyTheory;
  // An empty std::function throws when called, hence the test first.
  if (!theory) return nullptr;
  return OpenInWindow(ReadXFile(nullptr, false, theory()).fid);
}

NMRdocument* Synthesize() {
  const auto& volatileSpectrum = TheDelegateHooks().volatileSpectrum;
  return volatileSpectrum ? OpenInWindow(volatileSpectrum()) : nullptr;
}

void OpenCommand(QWidget* window) { ShowOpenPanel(window ? window : QApplication::activeWindow()); }

std::string ScriptsFolder() {
  const std::string* folder = global ? global->scriptFolder.string() : nullptr;
  if (!folder || folder->empty()) return {};
  std::error_code ec;
  // The error_code form reports a missing or unreadable folder as false instead of throwing.
  return std::filesystem::is_directory(*folder, ec) ? *folder : std::string();
}

bool OpenURL(const std::string& url) {
  // An installed hook replaces the desktop's handler entirely, and its result is returned.
  if (TheDelegateHooks().openURL) return TheDelegateHooks().openURL(url);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void EmailSupport() { OpenURL(kSupportMail); }
void VisualGuides() { OpenURL(kGuidesPage); }

void AboutPanel(QWidget* parent) {
  QMessageBox::about(parent, "About Vosk",
                     "<b>Vosk</b><p>Processing, display, analysis and printing of NMR spectra.</p>");
}

bool RegisterWithDesktopNow() {
  return RegisterWithDesktop(QCoreApplication::applicationFilePath().toStdString(), UserDataHome());
}

// ---- the Open Babel offer ----

namespace {

// Answers 0 for Download, 1 for No and 2 for Never Ask Me Again; BabelOffer() switches on these
// numbers, and the hook has to use the same ones.
int AskBabel() {
  if (TheDelegateHooks().answerBabelOffer) return TheDelegateHooks().answerBabelOffer();
  QMessageBox box(QMessageBox::Question, "Open Babel",
                  "Do you want to extend the functionality of Vosk by installing OpenBabel ?", QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setInformativeText("This is recommended so that Vosk is able to handle chemical structures correctly.");
  QPushButton* download = box.addButton("Download", QMessageBox::AcceptRole);
  QPushButton* no = box.addButton("No", QMessageBox::RejectRole);
  QPushButton* never = box.addButton("Never Ask Me Again", QMessageBox::DestructiveRole);
  box.setDefaultButton(download);
  // Dismissing the box with Escape counts as No, which stores nothing.
  box.setEscapeButton(no);
  box.exec();
  if (box.clickedButton() == download) return 0;
  return box.clickedButton() == never ? 2 : 1;
}

// An absent key, or one that is not a boolean, counts as not rejected.
bool Rejected() { return StandardUserDefaults().boolForKey("OpenBabel Rejected").value_or(false); }

}  // namespace

void BabelOffer() {
  // Tested again because a refusal or a quit may have come while the timer was running.
  if (Rejected() || Quitting()) return;
  switch (AskBabel()) {
    case 0: OpenURL(kOpenBabelDownload); break;
    case 2: StandardUserDefaults().setBool("OpenBabel Rejected", true); break;
    default: break;
  }
}

void InstallOpenBabelOffer() {
  SetOpenBabelOffer([] {
    if (Rejected()) return;
    // With qApp as the context object, the call is dropped if the application is destroyed first.
    QTimer::singleShot(1000, qApp, [] { BabelOffer(); });
  });
}
