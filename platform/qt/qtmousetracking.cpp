/*
 * Supplies a running drag with its mouse points, one per call of next(). When the queue is empty,
 * next() spins a nested event loop; eventFilter, called from inside that loop, queues points and
 * quits it. released_ marks that the release is already queued, so a drag gets one release and
 * nothing after it. Handing that release out runs endDrag, which resets the state and carries out
 * a held-back close. The same filter also follows the caps-lock key outside drags.
 */
#include "platform/qt/qtmousetracking.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

// The X11 caps-lock indicator (x11capslock.cpp keeps the X11 macros away from Qt's names);
// false when the program does not run on X11.
bool ReadX11CapsLock(bool& on);

namespace {
// Empty means no override; a plain bool could not tell that from a forced "off".
std::optional<bool> gCapsForTesting;
bool gCapsTracked = false;

// Mouse moves and releases are left out because eventFilter treats them separately.
bool IsSwallowedInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Caps lock comes as its own argument because Qt::KeyboardModifiers has no flag for it.
uint32_t ModifierFlagsFromQt(Qt::KeyboardModifiers m, bool capsLock) {
  uint32_t flags = capsLock ? kCapsLockKey : 0;
  if (m & Qt::ShiftModifier) flags |= kShiftKey;
  if (m & Qt::ControlModifier) flags |= kCommandKey;
  if (m & Qt::AltModifier) flags |= kOptionKey;
  if (m & Qt::MetaModifier) flags |= kControlKey;
  return flags;
}

bool CapsLockOn() {
  if (gCapsForTesting) return *gCapsForTesting;
  bool on = false;
  if (ReadX11CapsLock(on)) return on;
  return gCapsTracked;
}

void SetCapsLockForTesting(std::optional<bool> on) { gCapsForTesting = on; }

QtMouseSource::QtMouseSource() {
  // Caps lock is followed all the time, not only during drags.
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtMouseSource::~QtMouseSource() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

uint32_t QtMouseSource::modifiers() {
  return ModifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers(), CapsLockOn());
}

void QtMouseSource::queue(int type, QPointF global) {
  if (view_) {
    const QPointF p = view_->mapFromGlobal(global);
    lastX_ = p.x();
    // Qt's y runs down and the caller's runs up: in a view 400 high, a Qt y of 30 becomes 370.
    lastY_ = view_->height() - p.y();
  }
  queue_.push_back({type, lastX_, lastY_});
  if (type == kMouseUp) released_ = true;
  if (loop_) loop_->quit();
}

// Ends the drag at the last known point when no real release can be expected. Several causes may
// come together, such as a close followed by a hide; the released_ test lets the first one count.
void QtMouseSource::queueRelease() {
  if (released_) return;
  queue_.push_back({kMouseUp, lastX_, lastY_});
  released_ = true;
  if (loop_) loop_->quit();
}

bool QtMouseSource::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // Caps lock is followed before the drag tests, since the key press itself is swallowed further
  // down while next() waits.
  if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_CapsLock &&
      !static_cast<QKeyEvent*>(event)->isAutoRepeat())
    gCapsTracked = !gCapsTracked;
  if (!loop_) return false;  // no drag running
  // Moves are held off here too, otherwise they would be queued behind the release and leak into
  // the time after the drag.
  if (released_) return IsSwallowedInput(t) || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
  QWidget* top = view_ ? view_->window() : nullptr;
  switch (t) {
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->buttons() & Qt::LeftButton) queue(kMouseDragged, e->globalPosition());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) queue(kMouseUp, e->globalPosition());
      return true;
    }
    case QEvent::Close:
      if (watched == top) {
        // Ignoring the event and returning true keeps the window open; endDrag closes it later
        // through deferredClose_.
        event->ignore();
        deferredClose_ = top;
        queueRelease();
        return true;
      }
      return false;
    // Hide, deactivation and a lost grab end the drag but return false, so the widgets still
    // handle them.
    case QEvent::Hide:
      if (watched == top || watched == view_) queueRelease();
      return false;
    case QEvent::WindowDeactivate:
      if (watched == top) queueRelease();
      return false;
    case QEvent::UngrabMouse:
      if (watched == view_) queueRelease();
      return false;
    default:
      return IsSwallowedInput(t);
  }
}

void QtMouseSource::endDrag() {
  released_ = false;
  queue_.clear();
  // Clearing the view makes the next call of next() start afresh, even for the same widget.
  view_.clear();
  if (QPointer<QWidget> w = deferredClose_) {
    deferredClose_.clear();
    // The zero timer lets next() return the release to its caller before the window closes. With w
    // as context, nothing runs if the window is destroyed first.
    QTimer::singleShot(0, w, [w] {
      if (w) w->close();
    });
  }
}

int QtMouseSource::next(void* window, double& x, double& y) {
  auto* widget = static_cast<QWidget*>(window);
  // A different view means a new drag: anything left from an unfinished one is dropped, and the
  // cursor's position gives a first point.
  if (view_ != widget) {
    queue_.clear();
    released_ = false;
    view_ = widget;
    if (widget) {
      const QPoint p = widget->mapFromGlobal(QCursor::pos());
      lastX_ = p.x();
      lastY_ = widget->height() - p.y();
    }
  }
  // A hidden or destroyed view would get no release from Qt, and the caller would idle without
  // end.
  if (!view_ || !view_->isVisible()) queueRelease();
  if (queue_.empty()) {
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    idle.start(kIdleMilliseconds);
    loop_ = &loop;
    loop.exec();
    // loop is a local object, so the pointer must be reset before it goes out of scope;
    // eventFilter also takes a null loop_ as leave to let input through.
    loop_ = nullptr;
  }
  if (queue_.empty()) {
    x = lastX_;
    y = lastY_;
    return kMouseIdle;
  }
  const Queued q = queue_.front();
  queue_.pop_front();
  x = q.x;
  y = q.y;
  if (q.type == kMouseUp) endDrag();
  return q.type;
}

// With 200 ms, a timer that comes due during a drag asks again at about 400 ms, then 600. The
// action moves on into the new timer, and it is dropped if context is destroyed.
void StartGuardedTimer(QObject* context, int milliseconds, std::function<void()> action) {
  QTimer::singleShot(milliseconds, context, [context, milliseconds, action = std::move(action)]() mutable {
    if (MouseDragInProgress())
      StartGuardedTimer(context, milliseconds, std::move(action));
    else
      action();
  });
}
