// The application's own state around launch and quit: the recent files, the desktop registration,
// the files given on the command line, and the openings the document windows ask for.
#pragma once

#include <string>
#include <vector>

// Before the event loop: the recent files from the user defaults, the desktop registration at the
// first start of this executable, the opening launchers of the document windows, then each path
// opened in a window (mode 1). True when a document is at the front afterwards.
bool DelegateDidFinishLaunching(const std::string& executable, const std::vector<std::string>& paths);
// New document windows take over their documents and come to the front.
void InstallWindowKeeper();
// At quit: the recent files written back, every document freed.
void DelegateWillTerminate();
