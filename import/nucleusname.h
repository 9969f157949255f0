// Nuclei as the JEOL parameters name them: "13C" and "1H" (mass, then symbol), "H1" (symbol,
// then mass), or the element's name with the mass after it ("Fluorine19"), "Proton" for 1H.
#pragma once

#include <cstdint>
#include <string_view>

struct NucleusSymbol {
  uint8_t mass = 0;   // 0 when not given
  uint8_t atom = 0;   // element letter, 0 when the text names no nucleus
  uint8_t lower = 0;  // second, lower-case letter of the symbol, or 0
};

NucleusSymbol ReadNucleusName(std::string_view text);
