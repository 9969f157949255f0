// The manager file (".cpm"): an XML property list whose root dictionary holds the resonances of
// each class ("H", "C", "X"), the "experiments" with their cross peaks, the "fitting options"
// and the "reference distances". Names and paths are stored bytes taken as Mac OS Roman
// characters, so that any byte sequence comes back exactly.
#pragma once

#include <string>

#include "crosspeaks/crosspeaks.h"
#include "platform/plist.h"

// Fills an empty manager (its path set) from a parsed file. Experiments deeper than the manager
// path, peaks with a bad field and an unpaired last peak dictionary are skipped.
void ManagerFromProperty(CrossPeaksManager& manager, const PValue& root);
// The file's root dictionary, the class lists sorted first and each resonance's index set; false
// (with what failed in error) when a name, tag or path holds a character the file cannot hold.
bool ManagerToProperty(CrossPeaksManager& manager, PValue& root, std::string& error);
