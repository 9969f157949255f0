// vosk-inspect on a cross peaks manager file: opened as the program opens it, then printed.
#pragma once

#include <string>

// Prints the manager (options, resonances, experiments with their resolved paths and peaks) and
// returns 0, or prints the alerts of a file that does not open and returns 1.
int InspectManagerFile(const std::string& path);
