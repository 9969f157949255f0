// Where the simulation model reaches the windows and tools built on it: the import of spin
// systems from clipboard text, the definition sheet, and the drawing of the simulated spectrum.
// Until a hook is installed it does nothing, so that simulations work headless.
#pragma once

#include <functional>
#include <optional>

#include "simulation/theoric.h"

// A table (and, written into the theoric, a skeleton) from spin systems on the clipboard.
using ForeignSimulHook = std::function<std::optional<QTable>(Theoric&)>;
// Opens the definition sheet of the theoric's document.
using DefinitionSheetOpener = std::function<void(Theoric&)>;
// Shows the new values in the parameter drawer of the theoric's document.
using DrawerRefresher = std::function<void(Theoric&)>;

ForeignSimulHook SetForeignSimul(ForeignSimulHook hook);
DefinitionSheetOpener SetDefinitionSheetOpener(DefinitionSheetOpener hook);
DrawerRefresher SetDrawerRefresher(DrawerRefresher hook);

std::optional<QTable> ForeignSimul(Theoric& t);
void ChangeQParameters(Theoric& t);
void RefreshDrawer(Theoric& t);

// Announces a change of the simulation to its document (mode bit 1: show the full window,
// bit 2: refresh the drawer).
void ShowTheoric(Theoric& t, int mode);

// The simulation a document shows (its simulated spectrum's state), or none.
Theoric* SimulationOf(NMRdocument& doc);

// Lets data import open ".spins" files and saved simulations, the display buffer take the
// simulated points, and the document core reach the simulation of a simulated document.
void InstallSimulationHooks();
