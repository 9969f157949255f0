// The characters and modifier flags of key and wheel events as the document core receives them:
// printable keys as their character, the others as the codes below.
#pragma once

#include <cstdint>

enum KeyModifierFlag : uint32_t {
  kModShift = 0x20000,
  kModControl = 0x40000,
  kModOption = 0x80000,
  kModCommand = 0x100000,
};

enum KeyCharacter : int {
  kKeyTab = 9,
  kKeyBackTab = 25,
  kKeyEscape = 27,
  kKeyDelete = 127,  // backspace
  kKeyUpArrow = 0xF700,
  kKeyDownArrow = 0xF701,
  kKeyLeftArrow = 0xF702,
  kKeyRightArrow = 0xF703,
  kKeyForwardDelete = 0xF728,
  kKeyHome = 0xF729,
  kKeyEnd = 0xF72B,
  kKeyPageUp = 0xF72C,
  kKeyPageDown = 0xF72D,
};
