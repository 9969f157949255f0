// Spectra and FIDs exported as plain text: the layouts the importer recognises, and the modes
// of the loader (kept in the descriptor's blockHeader).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "import/fid.h"

enum ASCIIMode : uint32_t {
  kASCIIOnePerLine = 0,    // one value per line
  kASCIITabColumns = 1,    // 1D: "%*f %f"; 2D: rows of tab-separated values
  kASCIICommaColumns = 3,  // 1D: "%*f, %f"; 2D: rows of comma-separated values
  kASCIIPairs = 8,         // complex pairs, one real and one imaginary value per line
  kASCIIPairsByLine = 4,   // complex pairs as written by a simulation program, first line first
  kASCIIPairsAscending = 5,  // complex pairs of a spectrum listed from its lowest frequency up
  kASCIIFixedWidth = 16,   // fixed-width 2D table in 16-character columns
  // A delimited table of an FID (time, real, imaginary columns and the like): the mode is
  // kASCIIDelimited | real column << 8 | imaginary column << 12 | separator << 16 |
  // decimal comma << 20, the separator being 0 blanks, 1 comma, 2 semicolon, 3 tab.
  kASCIIDelimited = 20,
};

// The descriptor of a text file (sample format 6), or none.
std::unique_ptr<FID> ASCIIFile(const std::string& file);
