// Chemical structures drawn from MDL molfile (V2000) text: atoms fitted into a note's box, bonds
// (single, double, triple, aromatic, wedged, hashed and bold), element and group labels with
// subscripts, and optionally atom numbers.
#pragma once

#include "core/noterecord.h"
#include "platform/drawcontext.h"

// Draws the structure note's molfile inside its box, with the user origin at the box's
// bottom-left corner (y up), and adjusts the box to the molecule's proportions about its centre
// (`aux` x becomes width / height). Atoms are labelled in the note's font at its size, carbons
// only with "show carbons"; own colour numbers the atoms in that colour. A molfile that does not
// hold 2 to 200 atoms and a bond, or whose atom lines end early, draws nothing and leaves the
// box; a bond line that cannot be read, or that names an atom outside the molecule, ends the
// drawing there.
void DrawChemStructure(Note& note, DrawContext& ctx);
