// The standard colours of pages and overlays, made on first use from the preferences.
#pragma once

#include "platform/color.h"

// n = 0 page background (preference colour 4), 1 ink (colour 5), 2 translucent grey,
// 3 and 4 preference colours 2 and 3, 5 green, 6 light grey, 7 translucent white.
// n = 8 forgets the cached colours (they are made again on next use, from the preferences of
// that moment); n = 9 swaps 0 and 1. For 8 the returned colour is what colour 0 would be now
// (nothing is cached), for 9 the new colour 0.
const Color& Pure(int n);
