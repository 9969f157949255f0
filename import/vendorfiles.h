// The Varian and JEOL importers. Each reads only the header and parameter files of a data set
// and returns a new raw-data descriptor, or none; none of them shows a message.
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"

std::unique_ptr<FID> VarianFile(const std::string& path);
std::unique_ptr<FID> GXFile(const std::string& path);   // Jeol GX
std::unique_ptr<FID> JeolFile(const std::string& file); // Jeol Delta
