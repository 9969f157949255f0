// The program's own document: everything it knows about a data set except the points, kept as
// an XML property list beside the data ("plist.vosk" in a data folder, "name.vosk" beside a
// single data file). SaveDocument writes it with the keys, nesting and types that
// RestoreDocument reads; the raw-data description ("spectroscopy") is read earlier, by RestoreFID.
//
// Entries kept by subsystems built later ("multiplets", "observed peaks", "print info", "spin
// systems") go through their hooks; without a hook they are kept as read and written back
// unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

struct NMRdocument;

// The versions written; a file whose reading version is higher is refused.
inline constexpr int64_t kDocumentVersion = 344;

// Fills a new document from its saved property list (the spectrum was read, the plan is not yet
// replayed). False, with the alert, when the file needs a newer version. A damaged or missing
// entry is skipped with its defaults and the rest restored; one alert names what was skipped.
bool RestoreDocument(NMRdocument& doc, const PValue& plist, bool& openDrawer);
// Writes the document file, replacing the old one atomically. False, with the alert "Failed to
// Create the File", when it cannot be written (the old file is kept). A read-only document
// (written by a newer version) is not written.
bool SaveDocument(NMRdocument& doc);
// The saved document of batch processing's "data" file at path: the three version keys, a
// "spectroscopy" of real little-endian floats named "data" with the spectrum's frames, the axis
// order, the pages and the window state. 0, or the system's error number.
int StoreBigList(NMRdocument& doc, int flag, const std::string& path);

// The whole top-level dictionary SaveDocument writes.
PValue DocumentToProperty(NMRdocument& doc);
// Where the document is saved: the folder of the data file and the document's name. Empty when
// the data set has no file.
std::string SavedDocumentPath(const NMRdocument& doc);

// For each number d of the array under key: word |= bit << (8 d). False when the entry is there
// but is not an array of dimension numbers (1 to 3).
bool ArrayPlan(const PValue& dictionary, const char* key, uint32_t& word, uint32_t bit);
// The "performed processing" dictionary of a word, and the word of one (none when malformed).
PValue PerformedToProperty(uint32_t word);
std::optional<uint32_t> PerformedFromProperty(const PValue& dictionary);

// "window state": read into the document (false when malformed: the defaults stay), and written.
bool WindowStateFromProperty(NMRdocument& doc, const PValue& state, bool& openDrawer);
PValue WindowStateToProperty(NMRdocument& doc);
