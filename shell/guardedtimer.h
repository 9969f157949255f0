// Timers that act on a document. Qt fires timers inside the event loop of a modal dialog too;
// these skip their tick while a modal run is up, so nothing changes a document under a dialog.
#pragma once

#include <QTimer>

#include <functional>

// A timer owned by owner that calls fn every ms milliseconds (once when repeat is false),
// except while a modal dialog runs (a one-shot timer then waits for the next tick instead).
QTimer* StartGuardedTimer(QObject* owner, int ms, bool repeat, std::function<void()> fn);
