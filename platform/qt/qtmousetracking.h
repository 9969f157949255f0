// TrackMouse on Qt: a nested event loop with an application-wide event filter. Left-button
// moves and the release of the drag are queued and handed out one at a time; every other input
// (keys, wheel, other clicks, menus) is swallowed while the drag runs. A hide, a close, a
// deactivation of the window or a lost grab end the drag as a release; a close is held back and
// carried out once the release was handed out, so that the document outlives its drag.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

#include "platform/mousetracking.h"

class QEventLoop;

// The program's modifier flags for Qt's keyboard modifiers (Ctrl is command, Alt option, Meta
// control), with caps lock as given.
uint32_t ModifierFlagsFromQt(Qt::KeyboardModifiers modifiers, bool capsLock);
// Whether caps lock is on: the X11 keyboard state when the program runs on X11, else the state
// tracked from caps-lock key presses; a value set for tests wins over both.
bool CapsLockOn();
void SetCapsLockForTesting(std::optional<bool> on);

class QtMouseSource : public QObject, public MouseSource {
 public:
  // How long one call waits for an event before it answers 0, milliseconds.
  static constexpr int kIdleMilliseconds = 50;

  QtMouseSource();
  ~QtMouseSource() override;
  // window is the QWidget whose coordinates the points are in (the page view).
  int next(void* window, double& x, double& y) override;
  uint32_t modifiers() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Queued {
    int type;
    double x, y;
  };
  void queue(int type, QPointF global);
  void queueRelease();
  void endDrag();

  QPointer<QWidget> view_;
  QEventLoop* loop_ = nullptr;
  std::deque<Queued> queue_;
  double lastX_ = 0, lastY_ = 0;
  bool released_ = false;             // the release of the current drag is queued
  QPointer<QWidget> deferredClose_;   // a window asked to close during the drag
};

// A single-shot timer that does not act while a drag runs: it re-arms for the same delay.
void StartGuardedTimer(QObject* context, int milliseconds, std::function<void()> action);
