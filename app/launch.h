// Start-up and shut-down of the program around the event loop.
#pragma once

#include <QStringList>

// Sets up the user defaults and the preferences, then opens the given files. False when the
// program cannot start.
bool LaunchVosk(const QStringList& files);
// Writes back what is kept between runs.
void FinishVosk();
