// The raw-data descriptor of a saved document: its "spectroscopy" dictionary rebuilt into an FID,
// and the writer of that dictionary.
#pragma once

#include <memory>
#include <string>

#include "import/fid.h"
#include "platform/plist.h"

// path is the saved document's path; the data file is looked for beside it. A null dictionary
// gives a zeroed descriptor with only docName (the blank and simulated data sets). None when a
// required key is missing or malformed, or when the data file cannot be found.
std::unique_ptr<FID> RestoreFID(const PValue* dictionary, const std::string& path);

// The "spectroscopy" dictionary of a descriptor, with the keys, types and flags RestoreFID
// reads: the data file by its name, the four frames, the flags present only when set. None for
// descriptors without a data file (blank data sets, simulations, points in memory).
PValue StoreFID(const FID& fid);
// One frame's eight keys ("carrier (MHz)", "no. of points", ...), as FrameFromProperty reads them.
PValue FrameToProperty(const NMRFrame& frame);
