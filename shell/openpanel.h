// The open panel: several files or folders chosen at once, each opened in its window (a folder
// selected in the list opens with "Open", a double click goes into it); back-up copies of saved
// documents shown but not choosable. Runs without blocking; one panel at a time.
#pragma once

#include <string>

class QWidget;

// A name ending with its first ".back": the back-up copy of a saved document.
bool IsBackupName(const std::string& name);

// Shows the panel, or brings the one shown to the front. atLaunch gives it the launch title.
void ShowOpenPanel(QWidget* parent = nullptr, bool atLaunch = false);
// The panel while it is shown, else none.
QWidget* OpenPanel();
