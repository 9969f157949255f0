// Makes the program known to the desktop of the user: a desktop entry that opens files with the
// vosk executable, and the file types it reads. Written into the user's data folder only; folders
// are not claimed.
#pragma once

#include <string>

class DefaultsStore;

// The application id: the names of the desktop entry and of the types file.
inline constexpr const char* kDesktopId = "net.vosk.Vosk";

// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be found.
std::string UserDataHome();

// Writes dataHome/applications/<id>.desktop (Exec = executable, %F) and
// dataHome/mime/packages/<id>.xml, then refreshes both databases when their tools are installed.
// False when a file could not be written.
bool RegisterWithDesktop(const std::string& executable, const std::string& dataHome);

// At start: registers unless the defaults remember a registration of this same executable.
void RegisterWithDesktopOnce(DefaultsStore& defaults, const std::string& executable);
