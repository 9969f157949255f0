// Synthetic raw data sets for the document tests: off-centre signals written as a little-endian
// float32 file of (real, imaginary) pairs, with the descriptor an importer would give.
#pragma once

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "import/fid.h"

namespace docfixture {

struct Line {
  double hz;        // offset from the carrier
  double amplitude;
};

struct Axis {
  int points;        // complex points acquired (rows of the indirect dimension: twice that)
  double swHz;
  double MHz;
  double carrierPpm;
  uint8_t mass = 1;
  char atom = 'H';
  double T2 = 0.05;  // s
};

// The ppm at which a line offset by hz belongs on the axis.
double PpmOf(const Axis& axis, double hz);

// A 1D FID of the lines, with a zero-order phase error (radians) and a first-order one (radians
// across the spectrum), written into file.
std::unique_ptr<FID> OneD(const std::string& file, const Axis& axis, const std::vector<Line>& lines,
                          double phase0 = 0, double phase1 = 0);
// A 2D FID, the indirect dimension acquired States-wise (cosine and sine rows), one line at each
// (direct, indirect) pair, with a zero-order phase error on the direct dimension.
std::unique_ptr<FID> TwoD(const std::string& file, const Axis& direct, const Axis& indirect,
                          const std::vector<std::pair<Line, Line>>& lines, double phase0 = 0);

}  // namespace docfixture
