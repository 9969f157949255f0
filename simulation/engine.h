// The static spin engine: parameter values applied to the Hamiltonians of the spaces, as a
// whole or as increments, so that a drag re-diagonalises only what changed.
#pragma once

#include "simulation/theoric.h"

// Applies an increment x of one parameter (Hz for shifts) to every space it reaches.
void AddQuanticValue(Theoric& t, const QParameter& p, double x);
void SetPopulation(Theoric& t, const QParameter& population);
// The one entry for a changed value: clamps `value` (stored back), applies the difference and
// says whether the simulation changed visibly.
bool SetTheoricValue(Theoric& t, int row, float& value);
void FillHamiltonians(Theoric& t);
void ResetTheoric(Theoric& t, bool redraw);

// The lowest position a line may have and still move the axis (Hz): -720 ppm.
double LowestAdmissibleLine(const Theoric& t);
// Lines of every space (states brought to 3); returns their total. Without exchange only.
int UpdateAllSpaces(Theoric& t);
