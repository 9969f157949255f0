// The tool palette: a small tool window of buttons that act on the front document window,
// horizontal or vertical by the preference "iDashboard_Horizontal". It exists only while shown;
// its top-left corner is kept in "iDashboard_TopLeft". Its buttons are enabled on each pass of
// the event loop from the front document's spectrum.
#pragma once

#include <vector>

class QWidget;

// The tags of the palette's buttons, in order.
const std::vector<int>& PaletteTags();

// Shows the palette, or records its corner and closes it when it is shown.
void TogglePalette();
// The palette while it is shown, else none.
QWidget* ThePalette();
// The palette was shown and not put away by the user since: closing every window at quit
// leaves it shown for the next launch.
bool PaletteShown();
// Enables each button for the front document (windowDidUpdate:).
void UpdatePaletteButtons();
