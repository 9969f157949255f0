// Keys, the scroll wheel and the document's contextual menu. The document view passes the first
// character of a key press with the modifier flags (a menu key equivalent passes its item's tag
// as the key, without modifiers), half the wheel's line deltas, and the tag and view position of
// a contextual-menu item. One key changes one thing: a tool, a display bit of the main inset, the
// scales, the contour levels, the colour map, the page, the guests or the selected notes.
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

struct NMRdocument;

// 1 when command is held (the key is left to the menus, nothing changes), else 0: every other
// key is consumed, known or not.
int DoKeyDown(NMRdocument& doc, int key, uint32_t modifiers);
// dx, dy in lines (already halved by the view); vertical scrolling scales, or with the preference
// "iMightyMouseScrolls" pans. Pans keep the fraction of a step for the next event.
void DoMouseWheel(NMRdocument& doc, uint32_t modifiers, double viewX, double viewY, double dx, double dy);
// Contextual-menu items at a view point: 11 and 12 add a peak, 13 and 14 extract a row or a
// column, 15 a square note, 16 copies the coordinates, 17 a note of the read-out, 402 a mark and
// the calibration sheet, 605 a suppression frequency.
void ContextualMenu(NMRdocument& doc, int tag, double viewX, double viewY);
