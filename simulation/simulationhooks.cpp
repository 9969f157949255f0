#include "simulation/simulationhooks.h"

#include <utility>

#include "core/spectrum.h"
#include "document/nmrdocument.h"
#include "import/importhooks.h"

namespace {

struct Hooks {
  ForeignSimulHook foreignSimul;
  DefinitionSheetOpener definitionSheet;
};

Hooks& Registry() {
  static Hooks hooks;
  return hooks;
}

}  // namespace

ForeignSimulHook SetForeignSimul(ForeignSimulHook hook) { return std::exchange(Registry().foreignSimul, std::move(hook)); }
DefinitionSheetOpener SetDefinitionSheetOpener(DefinitionSheetOpener hook) {
  return std::exchange(Registry().definitionSheet, std::move(hook));
}

std::optional<QTable> ForeignSimul(Theoric& t) {
  return Registry().foreignSimul ? Registry().foreignSimul(t) : std::nullopt;
}

void ChangeQParameters(Theoric& t) {
  if (Registry().definitionSheet) Registry().definitionSheet(t);
}

void ShowTheoric(Theoric& t, int) {
  if (t.spectrum) t.spectrum->flags |= kSpecBufferStale;
  if (t.document) Refresh(*t.document, 3);
}

void InstallSimulationHooks() {
  SetTheoryRestorer([](const PValue& spinSystems) -> std::unique_ptr<FIDAttachment> {
    return RestoreTheory(spinSystems);
  });
  SetTheoryFrequency([](const FIDAttachment& theory) {
    const auto* t = dynamic_cast<const Theoric*>(&theory);
    return t ? VirtualFrequency(*t) : 0.0f;
  });
}
