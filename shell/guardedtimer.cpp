#include "shell/guardedtimer.h"

#include "platform/modal.h"

QTimer* StartGuardedTimer(QObject* owner, int ms, bool repeat, std::function<void()> fn) {
  auto* timer = new QTimer(owner);
  timer->setInterval(ms);
  // Single-shot timers are run as repeating ones that stop after their first unguarded tick.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fn = std::move(fn)] {
    if (ModalRunning()) return;
    if (!repeat) timer->stop();
    fn();
    if (!repeat) timer->deleteLater();
  });
  timer->start();
  return timer;
}
