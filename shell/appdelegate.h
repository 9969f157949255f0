// The application's own state around launch and quit: the recent files, the page formats, the
// scripts, the palette, the desktop registration, the files given on the command line, and the
// openings the document windows ask for.
#pragma once

#include <string>
#include <vector>

// The delegate's parts of the shell: the window keeper, tiling and the screen space, saving a
// page format, the Open Babel offer, and the clipboard mirrors refreshed when the program
// becomes active.
void InstallApplicationDelegate();
// New document windows take over their documents and come to the front.
void InstallWindowKeeper();

// Before the event loop: the recent files and the page formats from the user defaults, the
// scripts folder ("autoexec.lua" sets the preference bit 22), the desktop registration at the
// first start of this executable, then each path opened in a window (mode 1). True when a
// document is at the front afterwards.
bool DelegateDidFinishLaunching(const std::string& executable, const std::vector<std::string>& paths);
// The last step of launching: "iDashboard_FromStart" (written as true when absent) shows the
// palette.
void DelegateShowPaletteAtLaunch();
// At quit: the recent files, the page formats and the palette's state written back, every
// document freed.
void DelegateWillTerminate();
