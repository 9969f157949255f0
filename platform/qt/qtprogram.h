// The Qt backends of platform/program.h and platform/imagepdf.h: QProcess and QImageReader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/program.h"

// Starts the program with the arguments (no shell, standard input closed), collects its standard
// output and waits at most timeoutMs for it to end; past that it is killed.
ProgramResult RunQtProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);

// The first image of the file drawn into a one-page PDF of its pixel size in points.
std::vector<uint8_t> QtImageFileAsPDF(const std::string& path);
