// Reading the Bruker parameter files: the acquisition-parameter scan, the digital-filter delay,
// the nucleus, the arrayed-series test, and the strip and phase of the processing parameters.
#include <cmath>
#include <cstdint>
#include <limits>

#include "import/bruker.h"
#include "import/filepaths.h"
#include "platform/services.h"
#include "platform/numtext.h"

namespace {

// Turns the raw text of parameter files into numbers, and those numbers into the axis, nucleus and
// phase of a frame. Two ways of finding keys are used: acquisition files are walked once against a
// sorted key table, while processing files are searched key by key. Both hand the text after a key
// to the same small readers, which write their output only on success, so a missing or unreadable
// value leaves the caller's default in place. The frame functions build on what is already there:
// the strip scales the existing range and start and may divide by the existing frequency, so these
// must be set beforehand.
constexpr size_t kValueWindow = 32;  // characters looked at for one value

// The value text after a key: at most 32 characters, never past the end of its line.
std::string_view ValueWindow(std::string_view text) {
  text = text.substr(0, kValueWindow);
  size_t eol = text.find_first_of("\r\n");
  return eol == std::string_view::npos ? text : text.substr(0, eol);
}

// The 64-bit value is checked against the range of int before it is narrowed, so an oversized
// number counts as unreadable instead of wrapping round.
bool ReadInt(std::string_view text, int& out) {
  int64_t v = 0;
  if (ParseIntegerPrefix(ValueWindow(text), v) == 0) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// A finite number that a float can hold (the frames keep floats).
bool ReadReal(std::string_view text, double& out) {
  double v = 0;
  if (ParseDoublePrefix(ValueWindow(text), v) == 0) return false;
  if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
  out = v;
  return true;
}

// Like "%Ns": blanks skipped, then up to N characters that are not blanks.
bool ReadWord(std::string_view text, size_t n, std::string& out) {
  std::string_view w = ValueWindow(text);
  size_t i = 0;
  while (i < w.size() && (w[i] == ' ' || w[i] == '\t')) ++i;
  size_t j = i;
  while (j < w.size() && j - i < n && w[j] != ' ' && w[j] != '\t') ++j;
  if (j == i) return false;
  out.assign(w.substr(i, j - i));
  return true;
}

enum class Format { Int, Real, Word16, Word32 };

struct Key {
  const char* name;
  Format format;
  bool firstFileOnly;
};

// In the sorted order of the file (byte values), which is the order of the scan.
constexpr Key kKeys[] = {
    {"##$AQ_mod=", Format::Int, false},   {"##$BYTORDA=", Format::Int, true},
    {"##$DECIM=", Format::Int, false},    {"##$DSPFVS=", Format::Int, false},
    {"##$DTYPA=", Format::Int, true},     {"##$FnMODE=", Format::Int, false},
    {"##$GRPDLY=", Format::Real, false},  {"##$NUC1=", Format::Word16, false},
    {"##$NUCLEUS=", Format::Word16, false}, {"##$O1=", Format::Real, false},
    {"##$PULPROG=", Format::Word32, false}, {"##$SFO1=", Format::Real, false},
    {"##$SOLVENT=", Format::Word16, true}, {"##$SW=", Format::Real, false},
    {"##$TD=", Format::Int, false},       {"##$TE=", Format::Real, true},
};

// The case numbers are positions in kKeys, so a key inserted or moved there needs the same change
// here. Strings are cut to the 16 or 32 characters given, closing bracket included.
void Store(BrukerParameters& p, size_t key, std::string_view value) {
  switch (key) {
    case 0: ReadInt(value, p.AQ_mod); break;
    case 1: ReadInt(value, p.BYTORDA); break;
    case 2: ReadInt(value, p.DECIM); break;
    case 3: ReadInt(value, p.DSPFVS); break;
    case 4: ReadInt(value, p.DTYPA); break;
    case 5: ReadInt(value, p.FnMODE); break;
    case 6: ReadReal(value, p.GRPDLY); break;
    case 7: ReadWord(value, 16, p.NUC1); break;
    case 8: ReadWord(value, 16, p.NUCLEUS); break;
    case 9: ReadReal(value, p.O1); break;
    case 10: ReadWord(value, 32, p.PULPROG); break;
    case 11: ReadReal(value, p.SFO1); break;
    case 12: ReadWord(value, 16, p.SOLVENT); break;
    case 13: ReadReal(value, p.SW); break;
    case 14: p.TDfound = ReadInt(value, p.TD); break;
    case 15: ReadReal(value, p.TE); break;
    default: break;
  }
}

}  // namespace

// Works like a merge of two sorted lists: neither the key index nor the line position ever moves
// back. A key that sorts before the current line is given up, and one that sorts after it makes
// the scan advance. Running out of lines returns at once with complete still false, even if the
// last key was just stored.
BrukerParameters ScanAcquisitionParameters(std::string_view text, bool firstFile) {
  BrukerParameters p;
  size_t first = text.find("##$AQ_mod=");
  if (first == std::string_view::npos) first = text.find("##$");
  if (first == std::string_view::npos) return p;
  const char separator = first > 0 ? text[first - 1] : '\n';
  size_t lineStart = first;
  auto nextLine = [&]() {
    size_t next = text.find(separator, lineStart);
    if (next == std::string_view::npos) return false;
    lineStart = next + 1;
    return true;
  };
  for (size_t k = 0; k < std::size(kKeys); ++k) {
    const Key& key = kKeys[k];
    if (key.firstFileOnly && !firstFile) continue;
    const std::string_view name = key.name;
    for (;;) {
      std::string_view line = text.substr(lineStart);
      // Lines that do not begin with '#', such as the continuation of an array, take no part in
      // the ordering and are skipped.
      if (!line.empty() && line[0] == '#') {
        int c = line.substr(0, name.size()).compare(name);
        // The line is not consumed here, because it may hold the next key. With "##$NUC2=" as the
        // current line, NUC1 is given up and NUCLEUS is then compared with the same line. The '='
        // in the names matters too: "##$TD0=" sorts before "##$TD=" and is passed over, not
        // mistaken for it.
        if (c > 0) break;  // the line sorts after the key: the key is absent
        if (c == 0) {
          Store(p, k, line.substr(name.size()));
          if (!nextLine()) return p;
          break;
        }
      }
      if (!nextLine()) return p;
    }
  }
  p.complete = true;
  // The number of points decides the size of the data, so it gets a second search over the whole
  // text, in case its line stood out of order and was passed over. The 6 is the length of the key.
  if (!p.TDfound) {
    size_t at = text.find("##$TD=");
    if (at != std::string_view::npos) p.TDfound = ReadInt(text.substr(at + 6), p.TD);
  }
  return p;
}

namespace {

// Ascending decimation factors; each is the column of the same index in kFilterDelays, whose rows
// are filter versions 10 to 15. A zero in a row gives a delay of zero.
constexpr int kDecimations[21] = {2,   3,   4,   6,   8,    12,   16,   24,   32,   48,  64,
                                  96,  128, 192, 256, 384,  512,  768,  1024, 1536, 2048};
constexpr int kFilterDelays[6][21] = {
    {179, 201, 533, 709, 1097, 1449, 2225, 2929, 4481, 5889, 8993, 11809, 18017, 23649, 36065, 47329, 72161,
     94689, 144353, 189409, 288737},
    {184, 219, 384, 602, 852, 1668, 2312, 3368, 4656, 6768, 9344, 13568, 18560, 27392, 36992, 50040, 73856,
     110336, 147584, 220928, 295040},
    {184, 219, 384, 602, 852, 1668, 2292, 3369, 4616, 6768, 9264, 13568, 18560, 27392, 36992, 50040, 73856,
     110336, 147584, 220928, 295040},
    {11, 17, 23, 35, 47, 71, 95, 143, 191, 287, 383, 575, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {60, 90, 118, 179, 244, 360, 492, 724, 980, 1444, 1958, 2886, 3912, 5768, 7820, 11532, 0, 0, 0, 0, 0},
    {0, 110, 58, 152, 202, 318, 418, 642, 842, 1290, 1690, 2586, 3386, 0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

// The test comes after the narrowing, so a value such as 1e39, finite as a double but too large
// for a float, also becomes 0.
float FiniteFrameValue(double v) {
  float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

// A factor between two table entries takes the column of the next larger one but is still divided
// by itself: DECIM 5 uses the column for 6. For version 12 and DECIM 16 the entry is 2292, and
// 2292 * 0.5 / 16 gives 71.625 points.
double DigitalFilterDelay(int DSPFVS, int DECIM, double GRPDLY) {
  if (DSPFVS > 19) return GRPDLY;
  if (DSPFVS < 10 || DSPFVS > 15 || DECIM < 2 || DECIM > 2048) return 0;
  int j = 20;
  for (int i = 0; i < 21; ++i)
    if (kDecimations[i] >= DECIM) {
      j = i;
      break;
    }
  return kFilterDelays[DSPFVS - 10][j] * 0.5 / DECIM;
}

// The first character is skipped unseen as the opening bracket. "<29Si>" gives mass 29, atom 'S'
// and lower 'i'; "<X>" gives mass 0 and atom 'X'; an empty text clears all three fields.
void ParseNucleus(std::string_view nucleus, NMRFrame& frame) {
  int mass = 0;
  frame.atom = 0;
  frame.lower = 0;
  for (size_t i = 1; i < nucleus.size(); ++i) {
    char c = nucleus[i];
    // '>' sorts above '9', so it has to be tested before the letter test below, or "<>" would
    // yield '>' as the atom.
    if (c == '>') break;  // "<>": no nucleus
    if (c > '9') {
      frame.atom = static_cast<uint8_t>(c);
      if (i + 1 < nucleus.size() && nucleus[i + 1] != '>') frame.lower = static_cast<uint8_t>(nucleus[i + 1]);
      break;
    }
    // Accumulation stops once the mass reaches 1000, so a long run of digits cannot overflow; the
    // result is then capped at 255 to fit the byte.
    if (c >= '0' && mass < 1000) mass = mass * 10 + (c - '0');
  }
  frame.mass = static_cast<uint8_t>(mass > 255 ? 255 : mass);
}

// One true-2D increment settles the matter wherever it stands, even after an "ivc" has been seen.
// Without "go=2" or a later "exit" the answer is false. The neighbours read around i stay inside
// the text, because the loop starts after "go=2" and ends before "exit".
bool IsArrayedSeries(std::string_view text) {
  size_t start = text.find("go=2");
  if (start == std::string_view::npos) return false;
  size_t end = text.find("exit", start);
  if (end == std::string_view::npos) return false;
  bool arrayed = false;
  for (size_t i = start + 4; i < end; ++i) {
    char c = text[i];
    if (c == '0' && i >= 2) {
      std::string_view pair = text.substr(i - 2, 2);
      for (const char* increment : {"id", "in", "ip", "iu", "rd", "rp", "dd"})
        if (pair == increment) return false;  // a true 2D
    } else if (c == 'v' && text[i - 1] == 'i' && (text[i + 1] == 'c' || text[i + 1] == 'd')) {
      arrayed = true;
    }
  }
  return arrayed;
}

namespace {

// The value after key, searched from `from`; the position after the key, or npos.
size_t FindKey(std::string_view text, std::string_view key, size_t from) {
  size_t at = text.find(key, from);
  return at == std::string_view::npos ? at : at + key.size();
}

}  // namespace

// Each key is searched from the end of the previous one, so they must appear in the order SI,
// STSI, STSR, SW_p. The first one missing or unreadable ends the work, and what was changed up to
// then stays.
void Stripe(std::string_view text, NMRFrame& frame) {
  size_t at = FindKey(text, "##$SI=", 0);
  int SI = 0;
  if (at == std::string_view::npos || !ReadInt(text.substr(at), SI) || SI <= 0) return;
  const double step = frame.range / SI;  // ppm per point before the strip
  frame.pts = SI;
  int STSI = 0;
  at = FindKey(text, "##$STSI=", at);
  if (at == std::string_view::npos || !ReadInt(text.substr(at), STSI)) return;
  frame.pts = STSI;
  frame.range = FiniteFrameValue(STSI * step);
  int STSR = 0;
  at = FindKey(text, "##$STSR=", at);
  if (at == std::string_view::npos || !ReadInt(text.substr(at), STSR)) return;
  // STSR counts points from the high-ppm end, while start is the low end, so the shift is what
  // remains below the strip. With SI 1024 over 10 ppm, STSI 512 and STSR 256, it is 256 points or
  // 2.5 ppm: an axis from 0 to 10 becomes 2.5 to 7.5.
  frame.start = FiniteFrameValue(frame.start + step * (double(SI) - STSI - STSR));
  // A range this small means no usable width came from the acquisition parameters. The width in Hz
  // over the frequency in MHz gives ppm: 4000 / 400 is 10.
  if (frame.range < 0.01f) {
    double SW_p = 0;
    at = FindKey(text, "##$SW_p=", at);
    if (at == std::string_view::npos || !ReadReal(text.substr(at), SW_p) || !(frame.MHz > 0)) return;
    float range = static_cast<float>(SW_p / frame.MHz);
    if (std::isfinite(range)) frame.range = range;
  }
}

// The file name alone selects the dimensions, so for a raw "fid" or "ser" nothing is changed.
// Files count from the direct dimension and frames from the indirect one: for "3rrr", "procs"
// fills subMatrix[3] and "proc3s" fills subMatrix[1]. A file that cannot be read is skipped.
void ReadProcessedLayout(FID& fid) {
  const std::string name = LastComponent(fid.file);
  const int dims = name == "1r" ? 1 : name == "2rr" ? 2 : name == "3rrr" ? 3 : 0;
  if (dims == 0) return;
  for (int j = 1; j <= dims; ++j) {
    std::optional<std::string> text = HugeString(WithLastComponent(fid.file, j == 1 ? "procs" : "proc" + std::to_string(j) + "s"));
    if (!text) continue;
    int value = 0;
    if (j == 1) {
      size_t at = FindKey(*text, "##$NC_proc=", 0);
      if (at != std::string_view::npos && ReadInt(std::string_view(*text).substr(at), value) && value >= -64 && value <= 64)
        fid.intensityExponent = value;
    }
    size_t si = FindKey(*text, "##$SI=", 0);
    size_t at = si == std::string_view::npos ? si : FindKey(*text, "##$XDIM=", si);
    if (dims > 1 && at != std::string_view::npos && ReadInt(std::string_view(*text).substr(at), value) && value > 0)
      fid.subMatrix[dims - j + 1] = value;
  }
}

// A stored phase of 90 degrees becomes about -1.571 radians. PHC1 is looked for only after PHC0,
// and ph[0] stays set when PHC1 is missing.
void ExtractPhase(std::string_view text, NMRFrame& frame) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
  size_t at = FindKey(text, "##$PHC0=", 0);
  double phc = 0;
  if (at == std::string_view::npos || !ReadReal(text.substr(at), phc)) return;
  frame.ph[0] = static_cast<float>(0.0 - phc * kRadiansPerDegree);  // 0 stays +0
  at = FindKey(text, "##$PHC1=", at);
  if (at == std::string_view::npos || !ReadReal(text.substr(at), phc)) return;
  frame.ph[1] = static_cast<float>(0.0 - phc * kRadiansPerDegree);
}

double BaseFrequency(std::string_view acquisitionText) {
  double BF1 = 0;
  size_t at = FindKey(acquisitionText, "##$BF1=", 0);
  if (at == std::string_view::npos || !ReadReal(acquisitionText.substr(at), BF1) || !(BF1 > 0)) return 0;
  return BF1;
}

// The '=' in the key keeps "##$SFO1=" from matching. A zero or negative frequency counts as
// absent, which makes PlaceOnReference fall back to the base frequency.
double SpectralReference(std::string_view processingText) {
  double SF = 0;
  size_t at = FindKey(processingText, "##$SF=", 0);
  if (at == std::string_view::npos || !ReadReal(processingText.substr(at), SF) || !(SF > 0)) return 0;
  return SF;
}

void PlaceOnReference(const BrukerParameters& p, double BF, double SF, NMRFrame& frame) {
  if (!(BF > 0) || !(p.SFO1 > 0)) return;
  const double reference = SF > 0 ? SF : BF;                   // MHz
  // This difference needs doubles: near 400 MHz neighbouring floats lie about 30 Hz apart. With O1
  // 2000, BF 400 and SF 400.0004 the carrier is 2000 - 400 = 1600 Hz; a width of 4000 Hz then
  // starts at -400 Hz, about -1 ppm.
  const double carrier = p.O1 + (BF - reference) * 1e6;        // Hz above the reference
  const double width = p.SW * p.SFO1;                          // Hz
  // All three values are computed before any is assigned, so the frame never mixes a new frequency
  // with an old range or start.
  const float MHz = FiniteFrameValue(reference);
  const float range = FiniteFrameValue(width / reference);     // ppm
  const float start = FiniteFrameValue((carrier - width / 2) / reference);
  if (MHz == 0 || range == 0) return;  // garbage left nothing finite: the frame keeps its place
  frame.MHz = MHz;
  frame.range = range;
  frame.start = start;
}
