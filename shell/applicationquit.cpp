// Quitting: through the document windows' save questions when a person asks; when the program is
// told to end (SIGTERM), without any question and without writing anything.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

#include "core/preferences.h"
#include "platform/services.h"
#include "shell/applicationcommands.h"
#include "shell/savequestion.h"
#include "shell/wrapper.h"

namespace {

bool gQuitting = false;

// Forwards every service but the alerts, which go to the standard error: nobody is there to
// press their OK button.
class UnattendedServices : public ServiceBackend {
 public:
  explicit UnattendedServices(ServiceBackend* inner) : inner_(inner) {}
  void runSimpleAlert(const std::string& title, const std::string& message) override {
    std::fprintf(stderr, "vosk: %s: %s\n", title.c_str(), message.c_str());
  }
  bool runQuestion(const std::string& message, const std::string&, const std::string&,
                   const std::string& alternateButton) override {
    std::fprintf(stderr, "vosk: %s (%s)\n", message.c_str(), alternateButton.c_str());
    return false;
  }
  void playSound(const std::string&) override {}
  void setCursor(int code) override { if (inner_) inner_->setCursor(code); }
  bool openWithDefaultApplication(const std::string&) override { return false; }
  void post(std::function<void()> fn) override {
    if (inner_) inner_->post(std::move(fn));
  }

 private:
  ServiceBackend* inner_;  // kept alive by gPrevious
};

std::unique_ptr<ServiceBackend> gPrevious;

std::vector<Wrapper*> OpenWrappers() {
  std::vector<Wrapper*> out;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* w = dynamic_cast<Wrapper*>(top); w && w->isVisible()) out.push_back(w);
  return out;
}

// Closes the document windows with the given answer to their questions.
void CloseWrappersAnswering(CloseAnswer answer) {
  for (Wrapper* w : OpenWrappers()) {
    w->answerQuestion = [answer](const CloseQuestion&) { return answer; };
    w->answerConfirm = [](const std::string&, const std::string&, const std::string&) { return false; };
    w->close();
  }
}

// The modal runs below the notifier end first: their loops return, then the windows close.
void FinishUnattended(int attempts) {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && attempts > 0) {
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    else modal->close();
    QTimer::singleShot(20, qApp, [attempts] { FinishUnattended(attempts - 1); });
    return;
  }
  // Nothing is written on the way out: automatic saving is held back while the windows close.
  const uint32_t autoSaving = global ? global->flags & kPrefAutoSaving : 0;
  if (global) global->flags &= ~uint32_t(kPrefAutoSaving);
  CloseWrappersAnswering(CloseAnswer::DontSave);
  if (global) global->flags |= autoSaving;
  QCoreApplication::quit();
}

}  // namespace

bool Quitting() { return gQuitting; }

bool QuitVosk() {
  if (gQuitting) return true;
  if (!CloseAllDocumentWindows()) return false;
  gQuitting = true;
  QCoreApplication::quit();
  return true;
}

void QuitUnattended() {
  static bool started = false;
  if (started) return;  // already on its way
  started = gQuitting = true;
  gPrevious = InstallServices(std::make_unique<UnattendedServices>(&Services()));
  FinishUnattended(100);
}
