// Qt key and wheel events in the terms of the document core: the key's character (or the code of
// a function key), the modifier flags (Ctrl is command, Alt option, Meta control), and the wheel's
// deltas in lines, halved as the document view passes them (an upward or leftward scroll gives a
// negative delta).
#pragma once

#include <cstdint>

class QKeyEvent;
class QWheelEvent;

uint32_t ModifierFlags(int qtModifiers);
// 0 for a key without a character (a lone modifier).
int KeyCharacterOf(const QKeyEvent& event);
uint32_t KeyModifiersOf(const QKeyEvent& event);

struct WheelLines {
  double dx = 0, dy = 0;
};
// angleDelta / 120, or pixelDelta when there is no angle, halved and turned to the view's sense.
WheelLines WheelLinesOf(const QWheelEvent& event);
uint32_t WheelModifiersOf(const QWheelEvent& event);
