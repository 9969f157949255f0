// JCAMP-DX files: one-dimensional FIDs and spectra as XYDATA or as NTUPLES with real and
// imaginary pages, LINK files holding such a block, and two-dimensional NTUPLES (a 2D spectrum
// or an arrayed series of FIDs) written page by page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "import/fid.h"

// JCAMP option bits, kept in the descriptor's blockSize.
enum JCAMPOption : uint32_t {
  kJCAMPNtuples = 0x1,   // real and imaginary pages
  kJCAMPReverse = 0x2,   // the first stored value belongs to the last point
  kJCAMPYOnly = 0x4,     // lines do not begin with an abscissa
  kJCAMPPages = 0x8,     // 2D NTUPLES: one page per row (real, or real and imaginary pages)
  kJCAMPReverseRows = 0x10,  // 2D: the first page belongs to the last row
};

// The descriptor of a JCAMP-DX file (sample format 5), or none.
std::unique_ptr<FID> JCAMP_File(const std::string& file);
