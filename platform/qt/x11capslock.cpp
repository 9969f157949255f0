/*
 * Asks the X server for the Caps Lock light through Qt's own display connection, and returns false
 * when X11 is unavailable.
 */
#include <QGuiApplication>

#if defined(VOSK_HAVE_X11) && __has_include(<X11/XKBlib.h>)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#define VOSK_X11_CAPS 1
#endif

bool ReadX11CapsLock(bool& on) {
#ifdef VOSK_X11_CAPS
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  unsigned state = 0;
  if (display && XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == Success) {
    on = (state & 1u) != 0;
    return true;
  }
#endif
  (void)on;
  // The caller's value in on is left as it was.
  return false;
}
