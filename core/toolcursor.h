// The cursor of the current tool. Long work shows the busy cursor (30) and afterwards puts back
// the cursor of the tool the user has chosen; the document layer, which owns the current tool,
// installs the source. Without a source the plain arrow (0) comes back.
#pragma once

int CurrentToolCursor();
// Installs the function that tells the current tool's cursor code (none: the arrow).
void SetToolCursorSource(int (*source)());
