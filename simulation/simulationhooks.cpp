/*
 * Connects simulations with the rest of the program in both directions. Three replaceable
 * callbacks lead out to the tools; each setter returns the callback it replaces, so a caller can
 * put it back. The calling functions test for an empty callback first and then do nothing or
 * return no table. InstallSimulationHooks fills the opposite direction, with lambdas that import,
 * display and document code call to reach a Theoric.
 */
#include "simulation/simulationhooks.h"

#include <utility>

#include "core/displaybuffer.h"
#include "document/documenthooks.h"
#include "import/importhooks.h"
#include "simulation/simulatedspectrum.h"

namespace {

struct SimulationHooks {
  ForeignSimulHook foreignSimul;
  DefinitionSheetOpener definitionSheet;
  DrawerRefresher drawerRefresher;
};

SimulationHooks& Registry() {
  static SimulationHooks hooks;
  return hooks;
}

}  // namespace

ForeignSimulHook SetForeignSimul(ForeignSimulHook hook) { return std::exchange(Registry().foreignSimul, std::move(hook)); }
DefinitionSheetOpener SetDefinitionSheetOpener(DefinitionSheetOpener hook) {
  return std::exchange(Registry().definitionSheet, std::move(hook));
}

DrawerRefresher SetDrawerRefresher(DrawerRefresher hook) {
  return std::exchange(Registry().drawerRefresher, std::move(hook));
}

std::optional<QTable> ForeignSimul(Theoric& t) {
  return Registry().foreignSimul ? Registry().foreignSimul(t) : std::nullopt;
}

void ChangeQParameters(Theoric& t) {
  if (Registry().definitionSheet) Registry().definitionSheet(t);
}

void RefreshDrawer(Theoric& t) {
  if (Registry().drawerRefresher) Registry().drawerRefresher(t);
}

void InstallSimulationHooks() {
  SetTheoryRestorer([](const PValue& spinSystems) -> std::unique_ptr<FIDAttachment> {
    return RestoreTheory(spinSystems);
  });
  SetTheoryFrequency([](const FIDAttachment& theory) {
    // The attachment may be of another kind, so its type is tested at run time and anything but a
    // Theoric reports frequency 0.
    const auto* t = dynamic_cast<const Theoric*>(&theory);
    return t ? VirtualFrequency(*t) : 0.0f;
  });
  SetTheoricDataPointsHook([](Spectrum& spectrum) {
    // The cast below is unchecked: kSpecSimulated must be set only while face points to a Theoric.
    if ((spectrum.flags & kSpecSimulated) && spectrum.face)
      TheoricDataPoints(*static_cast<Theoric*>(spectrum.face), spectrum);
  });
  ::Hooks().livingTheory = [](NMRdocument& doc, Spectrum& spectrum) {
    if ((spectrum.flags & kSpecSimulated) && spectrum.face) LivingTheory(*static_cast<Theoric*>(spectrum.face), &doc, spectrum);
  };
  ::Hooks().goForChange = [](NMRdocument& doc) {
    if (Theoric* t = SimulationOf(doc)) GoForChange(*t);
  };
}
