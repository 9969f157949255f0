/*
 * Answers each cursor query through an installed function, or with 0 while none is set.
 */
#include "core/toolcursor.h"

namespace {
int (*gToolCursorSource)() = nullptr;
}

int CurrentToolCursor() { return gToolCursorSource ? gToolCursorSource() : 0; }

void SetToolCursorSource(int (*source)()) { gToolCursorSource = source; }
