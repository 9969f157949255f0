// The vosk executable: starts the Qt application, installs the platform services and the
// preferences, and opens the files the desktop passes on the command line.
#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/launch.h"
#include "shell/applicationcommands.h"
#include "platform/qt/qtplatform.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

// A desktop session ends programs with SIGTERM: quit through the event loop so that
// everything is written back as on a normal quit, with no question left waiting.
void QuitOnTerminationSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char c;
    [[maybe_unused]] ssize_t n = ::read(gSignalPipe[0], &c, 1);
    QuitUnattended();
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vosk");
  QApplication::setOrganizationDomain("vosk.net");
  InstallQtPlatform();
  QuitOnTerminationSignals(app);

  QStringList files = app.arguments();
  files.removeFirst();
  if (!LaunchVosk(files)) return 1;
  int status = app.exec();
  FinishVosk();
  return status;
}
