// The few places where opening a file reaches subsystems above data import: the cross peaks
// manager opens its own files, a picture or molecule goes into the front document, and a stored
// spin system becomes a simulation. Each subsystem installs its hook when it starts; until then
// the hook does nothing and the file cannot be opened yet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "import/fid.h"
#include "platform/plist.h"

// Opens a cross peaks manager file; true when a manager was made from it.
using CrossPeaksManagerOpener = std::function<bool(const std::string& path)>;
// Puts a picture (or a molecule) file into the front document; true when the file was taken
// (or the user was told to open a spectrum first), false when it is no such file.
using FrontDocumentInserter = std::function<bool(const std::string& path)>;
// A simulation state from a stored "spin systems" dictionary, and the spectrometer frequency
// (MHz) of a simulation.
using TheoryRestorer = std::function<std::unique_ptr<FIDAttachment>(const PValue& spinSystems)>;
using TheoryFrequency = std::function<float(const FIDAttachment& theory)>;
// The stored "spin systems" dictionary of a simulation state (a saved simulation document).
using TheoryStorer = std::function<std::optional<PValue>(const FIDAttachment& theory)>;

// Each setter installs a hook and returns the one it replaced (an empty function: none).
CrossPeaksManagerOpener SetCrossPeaksManagerOpener(CrossPeaksManagerOpener hook);
FrontDocumentInserter SetPictureInserter(FrontDocumentInserter hook);
FrontDocumentInserter SetMoleculeInserter(FrontDocumentInserter hook);
TheoryRestorer SetTheoryRestorer(TheoryRestorer hook);
TheoryFrequency SetTheoryFrequency(TheoryFrequency hook);
TheoryStorer SetTheoryStorer(TheoryStorer hook);

// Calls through the hooks; without one: false, none, or 0 MHz.
bool OpenCrossPeaksManagerFile(const std::string& path);
bool InsertPictureFile(const std::string& path);
bool InsertMoleculeFile(const std::string& path);
std::unique_ptr<FIDAttachment> RestoreTheoryHook(const PValue& spinSystems);
float TheoryFrequencyHook(const FIDAttachment& theory);
std::optional<PValue> StoreTheoryHook(const FIDAttachment& theory);
