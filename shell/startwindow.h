// With no document window, a small window carries the application's menu items.
#pragma once

class QWidget;

// Shows the start window (made once); with showPanel also the open panel over it.
QWidget* ShowStartWindow(bool showPanel);
// The start window while it exists, else none.
QWidget* StartWindow();
