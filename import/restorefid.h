// The raw-data descriptor of a saved document: its "spectroscopy" dictionary rebuilt into an FID.
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"
#include "platform/plist.h"

// path is the saved document's path; the data file is looked for beside it. A null dictionary
// gives a zeroed descriptor with only docName (the blank and simulated data sets). None when a
// required key is missing or malformed, or when the data file cannot be found.
std::unique_ptr<FID> RestoreFID(const PValue* dictionary, const std::string& path);
