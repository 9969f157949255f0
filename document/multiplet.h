// A multiplet of the multiplet manager: name, shift, range, couplings, class and protons. The
// document holds its list ("multiplets"), absent until first used; the manager fills the record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/page.h"

inline constexpr int kMultipletCouplings = 8;

struct Multiplet {
  std::string name;                    // the assignment, shown in the table and on the page
  float J[kMultipletCouplings] = {};   // Hz, largest first once sorted; ends at the first 0
  char classText[16] = {};             // multiplicity: "s", "d", "dt", "7", "m"...; NUL-terminated
  PageRect label;                      // where the overlay last drew the label; not stored
  float shift = 0;                     // ppm; 0: none, the middle of the range stands in
  float maxPpm = 0, minPpm = 0;        // range of an unresolved multiplet; 0 when there is none
  uint16_t scratchIndex = 0;           // row remembered by the manager; not stored
  uint8_t protons = 0;                 // 0 = not reported
  uint8_t source = 0;                  // 0-7: user, info tool, spectrum, integral, peak picking...

  // The shift, or the middle of the range when the shift is 0.
  double position() const { return shift != 0 ? shift : (static_cast<double>(maxPpm) + minPpm) / 2; }
};

using MultipletList = std::vector<std::unique_ptr<Multiplet>>;
