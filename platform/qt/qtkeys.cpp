/*
 * Translates Qt key and wheel events into the core's key codes, modifier flags and line deltas. No
 * state is kept between calls, so a result depends on its event alone. Key and wheel modifiers
 * both go through ModifierFlags, which keeps the two kinds of event in agreement.
 */
#include "platform/qt/qtkeys.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "platform/keycodes.h"

uint32_t ModifierFlags(int qtModifiers) {
  const Qt::KeyboardModifiers m(qtModifiers);
  uint32_t flags = 0;
  if (m & Qt::ShiftModifier) flags |= kModShift;
  if (m & Qt::ControlModifier) flags |= kModCommand;
  if (m & Qt::AltModifier) flags |= kModOption;
  if (m & Qt::MetaModifier) flags |= kModControl;
  return flags;
}

int KeyCharacterOf(const QKeyEvent& event) {
  // Named keys are settled before the text is read: Tab, Escape and Backspace carry control
  // characters as text, which the last line would hand back raw.
  switch (event.key()) {
    case Qt::Key_Tab: return kKeyTab;
    case Qt::Key_Backtab: return kKeyBackTab;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Backspace: return kKeyDelete;
    case Qt::Key_Delete: return kKeyForwardDelete;
    case Qt::Key_Up: return kKeyUpArrow;
    case Qt::Key_Down: return kKeyDownArrow;
    case Qt::Key_Left: return kKeyLeftArrow;
    case Qt::Key_Right: return kKeyRightArrow;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    default: break;
  }
  const QString text = event.text();
  // Key_A to Key_Z equal the uppercase ASCII codes: Ctrl+C has text 3 and key 67, giving 67 - 65 +
  // 97 = 99, 'c'.
  const int key = event.key();
  // Ctrl turns letters into control characters: the letter itself.
  if ((text.isEmpty() || text.at(0).unicode() < 32) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return (event.modifiers() & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a';
  if (text.isEmpty()) return key > 0 && key < 0x7F && key >= 32 ? key : 0;
  return text.at(0).unicode();
}

uint32_t KeyModifiersOf(const QKeyEvent& event) { return ModifierFlags(event.modifiers().toInt()); }

WheelLines WheelLinesOf(const QWheelEvent& event) {
  const QPoint angle = event.angleDelta();
  double x = 0, y = 0;
  if (!angle.isNull()) {
    x = angle.x() / 120.0;
    y = angle.y() / 120.0;
  } else {
    const QPoint pixels = event.pixelDelta();
    x = pixels.x();
    y = pixels.y();
  }
  // One upward notch is an angle of 120, so y is 1 and dy becomes -0.5.
  return {-x / 2, -y / 2};
}

uint32_t WheelModifiersOf(const QWheelEvent& event) { return ModifierFlags(event.modifiers().toInt()); }
