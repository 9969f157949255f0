/*
 * Keeps a process-wide slot for each hook and forwards calls to whatever it holds. A setter moves
 * the new hook in and hands back the old one, so a caller can restore it later. The forwarding
 * functions test their slot first, because calling an empty std::function throws. No lock guards
 * the slots, so installing a hook must not overlap with other threads using it.
 */
#include "import/importhooks.h"

#include <utility>

namespace {

// The hook registry: one slot per hook, empty until its subsystem installs it.
struct Hooks {
  CrossPeaksManagerOpener crossPeaks;
  FrontDocumentInserter picture;
  FrontDocumentInserter molecule;
  TheoryRestorer restoreTheory;
  TheoryFrequency theoryFrequency;
  TheoryStorer storeTheory;
};

Hooks& Registry() {
  // Built on first use, so a setter may run even during another file's static initialisation.
  static Hooks hooks;
  return hooks;
}

}  // namespace

CrossPeaksManagerOpener SetCrossPeaksManagerOpener(CrossPeaksManagerOpener hook) {
  // Passing an empty function uninstalls the hook.
  return std::exchange(Registry().crossPeaks, std::move(hook));
}
FrontDocumentInserter SetPictureInserter(FrontDocumentInserter hook) {
  return std::exchange(Registry().picture, std::move(hook));
}
FrontDocumentInserter SetMoleculeInserter(FrontDocumentInserter hook) {
  return std::exchange(Registry().molecule, std::move(hook));
}
TheoryRestorer SetTheoryRestorer(TheoryRestorer hook) {
  return std::exchange(Registry().restoreTheory, std::move(hook));
}
TheoryFrequency SetTheoryFrequency(TheoryFrequency hook) {
  return std::exchange(Registry().theoryFrequency, std::move(hook));
}

TheoryStorer SetTheoryStorer(TheoryStorer hook) { return std::exchange(Registry().storeTheory, std::move(hook)); }

bool OpenCrossPeaksManagerFile(const std::string& path) {
  return Registry().crossPeaks ? Registry().crossPeaks(path) : false;
}
bool InsertPictureFile(const std::string& path) { return Registry().picture ? Registry().picture(path) : false; }
bool InsertMoleculeFile(const std::string& path) { return Registry().molecule ? Registry().molecule(path) : false; }
std::unique_ptr<FIDAttachment> RestoreTheoryHook(const PValue& spinSystems) {
  // Null can also be the hook's own answer, so it doesn't prove that none is installed.
  return Registry().restoreTheory ? Registry().restoreTheory(spinSystems) : nullptr;
}
float TheoryFrequencyHook(const FIDAttachment& theory) {
  return Registry().theoryFrequency ? Registry().theoryFrequency(theory) : 0.0f;
}
std::optional<PValue> StoreTheoryHook(const FIDAttachment& theory) {
  return Registry().storeTheory ? Registry().storeTheory(theory) : std::nullopt;
}
