// With no document window, a small window carries the application's menu items.
#pragma once

class QWidget;

// The File menu items of the application (Open Ctrl+O, Quit Ctrl+Q) added to a window's menu bar.
void AddApplicationItems(QWidget* window);
// Shows the start window (made once); with showPanel also the open panel over it.
QWidget* ShowStartWindow(bool showPanel);
