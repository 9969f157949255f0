// The opening road of vosk-inspect: a path to a finished raw-data descriptor, as the program
// opens it. "blank:" stands for the built-in blank data set (the test ramp).
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"

std::unique_ptr<FID> OpenForInspection(const std::string& path);
