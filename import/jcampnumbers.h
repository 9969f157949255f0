// JCAMP-DX data lines: labels and the ordinates of (X++(Y..Y)) tables in every number form of
// the standard: plain decimal numbers (AFFN) and the compressed ASDF forms (SQZ, DIF, DUP) with
// the DIF Y-check at line starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The next labelled data record at a line start, at or after pos: its normalised name (blanks,
// "-", "/" and "_" removed, upper case) and the position of the first character after "=".
// Private labels (beginning with "$") are passed over. npos at the end of the text.
size_t NextParameter(std::string_view text, size_t pos, std::string& name);

enum class SqueezeStatus { Complete, Ended, Broken, CheckFailed, AbscissaFailed };

// What the abscissa at the start of each line must be: first + k x perPoint for the line whose
// first ordinate is point k (after a DIF line, the point its Y-check repeats), in the numbers as
// written (X units divided by the X factor, or point counters). A line whose abscissa is off by
// more than half a point step is a fault; an abscissa in X units may in addition be rounded to
// its last written digit.
struct AbscissaCheck {
  double first = 0;
  double perPoint = 1;
  bool counters = false;  // point counters: exact
};

struct SqueezeResult {
  SqueezeStatus status = SqueezeStatus::Ended;
  size_t stop = 0;        // where decoding stopped
  int64_t stored = 0;     // ordinates stored
  bool overflow = false;  // (only when asked) more ordinates follow before the next label
};

// Decodes count ordinates from text into dest, storing every step-th value (a negative step
// fills from dest + (count - 1) * |step| backward), each multiplied by factor. With
// skipAbscissa the first number of every line is passed over. "#" (the next label) ends the
// decoding early. With checkOverflow the rest of the block is read to see whether it holds more
// ordinates than count. dest may be null to only check the text. With xcheck (and skipAbscissa)
// every line's abscissa is checked against its point.
SqueezeResult SqueezedNumbers(std::string_view text, float* dest, int64_t count, int64_t step, bool skipAbscissa,
                              double factor, bool checkOverflow = false, const AbscissaCheck* xcheck = nullptr);

// The first numbers of the first two data lines, and the ordinates of the first line (a DIF
// Y-check on the second line not counted): enough to tell whether lines begin with an abscissa.
struct FirstLines {
  bool twoLines = false;
  double x0 = 0, x1 = 0;
  int64_t ordinates0 = 0;  // values on line 0 after its first number
  bool endsInDif = false;
};
bool ReadFirstLines(std::string_view text, FirstLines& out);
