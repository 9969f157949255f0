/*
 * Recognises several text layouts of NMR data and loads their numbers. The detection half scans
 * the whole text once, tries the layouts in a fixed order and returns a descriptor with axes, a
 * byte offset and a layout code, but no points. The loading half later reads the text from that
 * offset and lets the code stored in blockHeader, together with the real-only flag, choose how
 * lines become floats. The two halves share nothing else, so a builder's offset and code must
 * match the position at which the loader's branch starts reading.
 */
#include "import/ascii.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/preferences.h"
#include "import/textloaders.h"
#include "platform/numtext.h"
#include "platform/services.h"

namespace {

// The ppm, two-column and delimited layouts are refused below this many numeric rows, which keeps
// short runs of numbers in other text from passing as data. It also keeps the divisions by p - 1
// away from zero.
constexpr int64_t kMinimumPoints = 32;

// Stands in for the spectrometer frequency in layouts whose text gives none; 400 MHz applies when
// no preferences are loaded.
float CarrierPreference() { return global ? global->carrierFrequency : 400.0f; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Gives the index of the line feed, or the text size on an unterminated last line. Callers step on
// with e + 1, which can then be one past the size, so they must test pos against the size before
// taking a substring.
size_t LineEnd(std::string_view t, size_t pos) {
  size_t e = t.find('\n', pos);
  return e == std::string_view::npos ? t.size() : e;
}

// scanf-style reading: a float after optional blanks (a line end counts as a blank).
bool ReadFloat(std::string_view t, size_t& pos, double& v) {
  // The parser returns the number of characters it used, and zero means no number. In that case
  // pos stays put, so a caller can try something else at the same place. pos must not exceed the
  // text size, or substr throws.
  size_t used = ParseDoublePrefix(t.substr(pos), v);
  if (used == 0) return false;
  pos += used;
  return true;
}

bool ReadInt(std::string_view t, size_t& pos, int64_t& v) {
  size_t used = ParseIntegerPrefix(t.substr(pos), v);
  if (used == 0) return false;
  pos += used;
  return true;
}

// Matches a literal of a scanf format: blanks in the literal match any run of blanks.
bool Literal(std::string_view t, size_t& pos, std::string_view lit) {
  for (char c : lit) {
    // An empty run of blanks matches too, so the literal " ;" accepts ";" as well as "  ;". After
    // a mismatch pos may already have moved, so callers give up instead of retrying from it.
    if (IsBlank(c)) {
      while (pos < t.size() && IsBlank(t[pos])) ++pos;
    } else {
      if (pos >= t.size() || t[pos] != c) return false;
      ++pos;
    }
  }
  return true;
}

// The text after a key, or npos.
size_t After(std::string_view t, std::string_view key, size_t from = 0) {
  size_t at = t.find(key, from);
  // npos is passed through as it is, because adding the key length to it would wrap round to a
  // small, plausible position.
  return at == std::string_view::npos ? at : at + key.size();
}

// d values separated by ";" after a key.
bool ListAfter(std::string_view t, std::string_view key, size_t from, int d, std::vector<double>& out) {
  size_t pos = After(t, key, from);
  if (pos == std::string_view::npos) return false;
  // The list is replaced, not extended. On failure it may hold the values read so far, so it
  // counts only when the result is true.
  out.clear();
  for (int i = 0; i < d; ++i) {
    if (i > 0 && !Literal(t, pos, " ;")) return false;
    double v = 0;
    if (!ReadFloat(t, pos, v) || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return true;
}

// Sets the point counts to zero to mark unused dimensions. A builder fills in the frames it needs
// and then calls FillEmptyFrames, which relies on those zeros.
std::unique_ptr<FID> NewTextDescriptor(const std::string& file) {
  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->numberType = kASCIIText;
  fid->version = 161;
  for (auto& f : fid->frame) f.pts = 0;
  return fid;
}

// Must run after the real dimensions are set. A count of one lets an unused dimension act as a
// neutral factor, and makes the loader see a single row when Yindex refers to such a frame.
void FillEmptyFrames(FID& fid) {
  for (auto& f : fid.frame)
    if (f.pts <= 0) f.pts = 1;
}

// Frame a of a real table of p values from first to last ppm (step ppm per point).
void BuildAxis(NMRFrame& f, int64_t p, double first, double last, double step, double mhz) {
  // The listed ppm values are point centres, so the axis reaches half a step beyond both ends.
  // With first 10, last 0 and step 0.1, the range is 10.1 and the start -0.05, which puts the
  // upper edge at 10.05.
  f.pts = static_cast<int32_t>(p);
  f.MHz = static_cast<float>(mhz);
  f.range = static_cast<float>(first - last + step);
  f.start = static_cast<float>(last - step / 2);
}

// 1. A header with "first frequency =".
std::unique_ptr<FID> FirstFrequencyHeader(const std::string& file, std::string_view t, size_t at) {
  size_t pos = at;
  double first = 0, last = 0, step = 0, carrier = 0;
  int64_t points = 0;
  // The header must follow this wording in this order, with freedom in the blanks and line ends
  // between the parts. One mismatch refuses the file.
  if (!Literal(t, pos, "first frequency = ") || !ReadFloat(t, pos, first) || !Literal(t, pos, " ppm last frequency = ") ||
      !ReadFloat(t, pos, last) || !Literal(t, pos, " ppm number of points = ") || !ReadInt(t, pos, points) ||
      !Literal(t, pos, " step = ") || !ReadFloat(t, pos, step) || !Literal(t, pos, " Hz carrier frequency = ") ||
      !ReadFloat(t, pos, carrier))
    return nullptr;
  size_t mhz = After(t, "MHz", pos);
  // The upper limit of 2^26 points keeps the count well within the 32-bit pts field, and the
  // carrier must be positive because the step is divided by it.
  if (mhz == std::string_view::npos || points < 2 || points > (1 << 26) || !(carrier > 0)) return nullptr;
  // The values begin after the two line ends that follow "MHz".
  size_t begin = mhz;
  for (int k = 0; k < 2 && begin < t.size(); ++k) {
    size_t e = t.find('\n', begin);
    if (e == std::string_view::npos) return nullptr;
    begin = e + 1;
  }
  auto fid = NewTextDescriptor(file);
  // The step is in Hz, and Hz divided by MHz gives ppm: 5 Hz at 500 MHz is 0.01 ppm.
  double stepPpm = step / carrier;
  BuildAxis(fid->frame[1], points, first, last, stepPpm, carrier);
  fid->Xindex = 1;
  fid->flags = kFIDRealOnly;
  // The offset is one character before the first value, because the real-only branch of the loader
  // starts at index 1.
  fid->header = static_cast<uint32_t>(begin > 0 ? begin - 1 : 0);
  fid->blockHeader = kASCIIOnePerLine;
  FillEmptyFrames(*fid);
  return fid;
}

// 2. A header naming the dimensions.
std::unique_ptr<FID> DimensionsHeader(const std::string& file, std::string_view t, size_t at) {
  size_t pos = at;
  int64_t d = 0;
  if (!ReadInt(t, pos, d) || d < 1 || d > 3) return nullptr;
  std::vector<double> points, carriers, dwells;
  if (!ListAfter(t, "number of points =", pos, static_cast<int>(d), points)) return nullptr;
  if (!ListAfter(t, "carrier frequency =", pos, static_cast<int>(d), carriers)) return nullptr;
  size_t dwellAt = t.find("dwell time =", pos);
  if (!ListAfter(t, "dwell time =", pos, static_cast<int>(d), dwells)) return nullptr;
  auto fid = NewTextDescriptor(file);
  int64_t total = 1;
  for (int i = 0; i < d; ++i) {
    // The lists run opposite to the frames: with d = 2 the first entry describes frame 2 and the
    // second frame 1.
    NMRFrame& f = fid->frame[d - i];
    if (!(points[i] >= 1 && points[i] <= (1 << 24))) return nullptr;
    total *= static_cast<int64_t>(points[i]);
    // Checked after each factor. With total at most 2^28 before and a factor of at most 2^24, the
    // 64-bit product cannot overflow.
    if (total > (int64_t(1) << 28)) return nullptr;
    f.pts = static_cast<int32_t>(points[i]);
    f.MHz = static_cast<float>(carriers[i] > 0 ? carriers[i] : 1);
    // The dwell time is taken in milliseconds: 0.2 at 500 MHz gives 1 / (500 * 0.0002) = 10 ppm. A
    // dwell of zero would divide by zero, so it gets a range of 10 ppm instead.
    f.range = dwells[i] == 0 ? 10.0f : static_cast<float>(1 / (f.MHz * dwells[i] / 1000));
    if (!std::isfinite(f.range)) return nullptr;
    f.start = -f.range / 2;
    fid->FTpref[d - i] = 32;
  }
  fid->tIndex = static_cast<int8_t>(d);
  fid->Xindex = static_cast<int8_t>(d);
  fid->Yindex = static_cast<int8_t>(d >= 2 ? d - 1 : 0);
  fid->Zindex = static_cast<int8_t>(d >= 3 ? d - 2 : 0);
  fid->phaseable[0] = static_cast<int8_t>(d);
  // dwellAt is valid here, since ListAfter found the same key from the same position. The values
  // start after that line, at the first character not below '-', which passes over blanks and line
  // ends but keeps a minus sign.
  size_t begin = LineEnd(t, dwellAt);
  while (begin < t.size() && static_cast<unsigned char>(t[begin]) < '-') ++begin;
  if (begin >= t.size()) return nullptr;
  // Unlike the real-only layouts, this offset is that of the first value itself, because the
  // loader reads pairs from index 0.
  fid->header = static_cast<uint32_t>(begin);
  fid->blockHeader = kASCIIPairs;
  FillEmptyFrames(*fid);
  return fid;
}

// 3. A fixed-width 2D table of 16-character cells.
std::unique_ptr<FID> FixedWidthTable(const std::string& file, std::string_view t) {
  size_t eol = LineEnd(t, 0);
  std::string_view first = t.substr(0, eol);
  while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.remove_suffix(1);
  // Rounded up, because trimming may have shortened the last cell: 70 characters make 5 cells. At
  // least three are needed, the corner and two columns, so that cells - 2 below is not zero.
  int64_t cells = static_cast<int64_t>((first.size() + 15) / 16);
  if (cells < 3) return nullptr;
  auto cell = [](std::string_view line, int64_t k, double& v) {
    if (static_cast<size_t>(16 * k) >= line.size()) return false;
    auto r = ParseDouble(line.substr(static_cast<size_t>(16 * k), 16));
    if (!r) return false;
    v = *r;
    return true;
  };
  double c1 = 0, cl = 0;
  if (!cell(first, 1, c1) || !cell(first, cells - 1, cl)) return nullptr;
  // The rows and their leading ppm values.
  std::vector<double> rowPpm;
  size_t pos = eol < t.size() ? eol + 1 : t.size();
  while (pos < t.size()) {
    size_t e = LineEnd(t, pos);
    std::string_view line = t.substr(pos, e - pos);
    double v = 0;
    // A line whose first cell is a number adds a row, blank lines are passed over, and other text
    // ends the table.
    if (line.size() >= 16 && cell(line, 0, v)) rowPpm.push_back(v);
    else if (!line.empty() && line.find_first_not_of(" \r\t") != std::string_view::npos) break;
    pos = e + 1;
  }
  int64_t r = static_cast<int64_t>(rowPpm.size());
  if (r < 2) return nullptr;
  auto fid = NewTextDescriptor(file);
  // There are cells - 1 columns and so cells - 2 steps between them. With 5 cells running from 10
  // to 1 ppm the step is 3, the range 12 and the start -0.5.
  double colStep = (c1 - cl) / static_cast<double>(cells - 2);
  NMRFrame& x = fid->frame[2];
  x.pts = static_cast<int32_t>(cells - 1);
  x.range = static_cast<float>((cells - 1) * colStep);
  x.start = static_cast<float>(cl - colStep / 2);
  double rowStep = (rowPpm.front() - rowPpm.back()) / static_cast<double>(r - 1);
  NMRFrame& y = fid->frame[1];
  y.pts = static_cast<int32_t>(r);
  y.range = static_cast<float>(r * rowStep);
  y.start = static_cast<float>(rowPpm.back() - rowStep / 2);
  for (NMRFrame* f : {&x, &y}) {
    f->MHz = CarrierPreference();
    f->mass = 1;
    f->atom = 'H';
  }
  fid->Xindex = 2;
  fid->Yindex = 1;
  fid->flags = kFIDRealOnly | kFIDLooseNativeFile;
  fid->header = 0;
  fid->blockHeader = kASCIIFixedWidth;
  FillEmptyFrames(*fid);
  return fid;
}

// Fields of one line cut at a separator.
std::vector<std::string_view> Fields(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // The comparison includes the end, so a trailing separator yields a last empty field: "a,b,"
  // gives "a", "b" and "". An empty line gives one empty field.
  while (i <= line.size()) {
    size_t c = line.find(sep, i);
    if (c == std::string_view::npos) c = line.size();
    out.push_back(line.substr(i, c - i));
    i = c + 1;
  }
  return out;
}

// Looks at the start of the line alone; whatever follows the number is ignored.
bool LeadingNumber(std::string_view line, double& v) { return ParseDoublePrefix(line, v) > 0; }

// The cells of a delimited line, trimmed; with a blank separator, runs of blanks separate.
std::vector<std::string_view> Cells(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  if (sep == ' ') {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      size_t j = i;
      while (j < line.size() && !IsBlank(line[j])) ++j;
      if (j > i) out.push_back(line.substr(i, j - i));
      i = j;
    }
    return out;
  }
  // Here empty cells are kept, so "1,,2" has three cells and the columns keep their positions.
  out = Fields(line, sep);
  for (auto& f : out) {
    while (!f.empty() && IsBlank(f.front())) f.remove_prefix(1);
    while (!f.empty() && IsBlank(f.back())) f.remove_suffix(1);
  }
  return out;
}

// 4. A table with a ppm axis (1D, or 2D with the column ppm values in the header).
std::unique_ptr<FID> PpmTable(const std::string& file, std::string_view t, size_t& searchFrom, bool& none) {
  none = false;
  bool bracket = false;
  int column = 0;
  size_t j = 0;
  char sep = 0;
  size_t ppm = searchFrom;
  for (;;) {
    // A "ppm" qualifies when a comma or tab follows it, possibly after "]" and " ->". Other
    // occurrences are passed over, and if none qualifies, none stays false so that the caller goes
    // on to the next layout.
    ppm = t.find("ppm", ppm);
    if (ppm == std::string_view::npos) return nullptr;  // no qualifying "ppm": the next layout
    j = ppm + 3;
    if (j < t.size() && t[j] == ']') {
      bracket = true;
      ++j;
    }
    if (t.substr(j, 3) == " ->") {
      j += 3;
      // Picks the digit naming the column dimension, five characters before the arrow. In "F2 ppm
      // ->," j is 9 at this point and t[1] is '2', so the columns go to frame 2. The test on j
      // keeps the index from going below zero.
      char c = j >= 8 ? t[j - 3 - 5] : 0;
      column = c >= '1' && c <= '3' ? c - '0' : 0;
    }
    if (j < t.size() && (t[j] == ',' || t[j] == '\t')) {
      sep = t[j];
      break;
    }
    ppm = j;
  }
  none = true;  // from here a failure refuses the file
  size_t headerEnd = LineEnd(t, j);
  int a = 1;
  double colFirst = 0, colLast = 0;
  int64_t columns = 0;
  if (column) {
    std::vector<std::string_view> labels = Fields(t.substr(j + 1, headerEnd - j - 1), sep);
    while (!labels.empty() && labels.back().find_first_not_of(" \r") == std::string_view::npos) labels.pop_back();
    columns = static_cast<int64_t>(labels.size());
    if (columns < 2) return nullptr;
    bool numbers = true;
    std::vector<double> values;
    for (auto l : labels) {
      auto v = ParseDouble(l);
      if (!v) numbers = false;
      else values.push_back(*v);
    }
    if (numbers) {
      colFirst = values.front();
      colLast = values.back();
    } else {
      // Labels that are not all numbers give no axis, so the columns are numbered downwards, from
      // their count to 1.
      colFirst = static_cast<double>(columns);
      colLast = 1;
    }
    // The axis has to fall from first to last to give a positive step. Rising labels 1 to 5
    // therefore become -1 to -5.
    if (colFirst < colLast) {
      colFirst = -colFirst;
      colLast = -colLast;
    }
  }
  size_t begin;
  if (bracket) {
    begin = headerEnd < t.size() ? headerEnd + 1 : t.size();
    a = 1;
  } else {
    // The next "[f" (its digit names the row dimension) or "intensity", field by field.
    size_t f = t.find("[f", j), in = t.find("intensity", j);
    // npos is the largest value, so the minimum picks whichever text was found, or the earlier of
    // the two.
    size_t found = std::min(f, in);
    if (found == std::string_view::npos) return nullptr;
    if (found == f && f + 2 < t.size() && t[f + 2] >= '1' && t[f + 2] <= '3') a = t[f + 2] - '0';
    begin = std::min(found + 9, t.size());
    // The rest of that line is part of the header.
    size_t e = LineEnd(t, begin);
    // If nothing but blanks and commas follows on that line, the values start on the next one;
    // otherwise they start right here.
    if (t.substr(begin, e - begin).find_first_not_of(" \t\r,") == std::string_view::npos) begin = std::min(e + 1, t.size());
  }
  // Count the lines that begin with a number.
  double first = 0, last = 0, v = 0;
  int64_t p = 0;
  size_t pos = begin;
  while (pos < t.size()) {
    size_t e = LineEnd(t, pos);
    if (!LeadingNumber(t.substr(pos, e - pos), v)) break;
    if (p == 0) first = v;
    last = v;
    ++p;
    pos = e + 1;
  }
  if (p < kMinimumPoints) return nullptr;
  auto fid = NewTextDescriptor(file);
  double step = (first - last) / static_cast<double>(p - 1);
  float mhz = CarrierPreference();
  BuildAxis(fid->frame[a], p, first, last, step, mhz);
  // Two different dimensions make a 2D table with the columns along X. Without a column dimension,
  // or when both names agree, the table is treated as 1D.
  if (column && column != a) {
    double colStep = (colFirst - colLast) / static_cast<double>(columns - 1);
    BuildAxis(fid->frame[column], columns, colFirst, colLast, colStep, mhz);
    fid->Xindex = static_cast<int8_t>(column);
    fid->Yindex = static_cast<int8_t>(a);
  } else {
    fid->Xindex = static_cast<int8_t>(a);
  }
  fid->flags = kFIDRealOnly;
  fid->header = static_cast<uint32_t>(begin > 0 ? begin - 1 : 0);
  fid->blockHeader = sep == ',' ? kASCIICommaColumns : kASCIITabColumns;
  FillEmptyFrames(*fid);
  return fid;
}

// 5. A bare two-column FID: the lines that read as two numbers.
std::unique_ptr<FID> TwoColumns(const std::string& file, std::string_view t) {
  int64_t p = 0;
  size_t pos = 0;
  while (pos < t.size()) {
    size_t e = LineEnd(t, pos);
    std::string_view line = t.substr(pos, e - pos);
    double a = 0, b = 0;
    size_t k = 0;
    // A comma or semicolon between the numbers stops the second read, so such tables fall through
    // to DelimitedTable.
    if (!ReadFloat(line, k, a) || !ReadFloat(line, k, b)) break;
    ++p;
    pos = e + 1;
  }
  if (p < kMinimumPoints) return nullptr;
  auto fid = NewTextDescriptor(file);
  NMRFrame& f = fid->frame[1];
  f.pts = static_cast<int32_t>(p);
  // The text has no axis, so a nominal window from -2 to 18 ppm is used.
  f.range = 20;
  f.start = -2;
  f.MHz = CarrierPreference();
  fid->tIndex = 1;
  fid->FTpref[1] = 32;
  fid->Xindex = 1;
  fid->phaseable[0] = 1;
  fid->header = 0;
  // FirstFrequencyHeader stores the same code, but here kFIDRealOnly is not set, which sends the
  // loader to its complex-pairs branch.
  fid->blockHeader = kASCIIOnePerLine;
  FillEmptyFrames(*fid);
  return fid;
}

// A number of a delimited table; with a decimal comma, "2,70E+04".
bool CellNumber(std::string_view cell, bool decimalComma, double& v) {
  std::string s(cell);
  // Works on a copy, so the text keeps its commas: "2,70E+04" is read as 27000.
  if (decimalComma) std::replace(s.begin(), s.end(), ',', '.');
  auto r = ParseDouble(s);
  if (!r || !std::isfinite(*r)) return false;
  v = *r;
  return true;
}

// 5b. A delimited table of an FID exported by another program: an optional header line, then
// lines of two to four numeric columns (real, imaginary; time, real, imaginary; or time, real,
// time, imaginary), separated by commas, semicolons, tabs or blanks; with semicolons the
// numbers may have decimal commas.
std::unique_ptr<FID> DelimitedTable(const std::string& file, std::string_view t) {
  size_t pos = 0;
  size_t firstLine = LineEnd(t, 0);
  std::string_view head = t.substr(0, firstLine);
  double probe = 0;
  bool headerLine = !LeadingNumber(head, probe);
  size_t begin = headerLine ? std::min(firstLine + 1, t.size()) : 0;
  std::string_view sample = t.substr(begin, LineEnd(t, begin) - begin);
  // The semicolon is looked for first, because in such a line the commas belong to the numbers.
  char sep = sample.find(';') != std::string_view::npos    ? ';'
             : sample.find('\t') != std::string_view::npos ? '\t'
             : sample.find(',') != std::string_view::npos  ? ','
                                                           : ' ';
  bool decimalComma = sep == ';';
  size_t columns = Cells(sample, sep).size();
  if (columns < 2 || columns > 4) return nullptr;
  std::vector<double> times;
  int64_t p = 0;
  bool repeatedTime = columns == 4;
  pos = begin;
  while (pos < t.size()) {
    size_t e = LineEnd(t, pos);
    std::string_view line = t.substr(pos, e - pos);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) break;
    auto cells = Cells(line, sep);
    if (cells.size() != columns) break;
    std::vector<double> v(columns);
    bool ok = true;
    for (size_t c = 0; c < columns && ok; ++c) ok = CellNumber(cells[c], decimalComma, v[c]);
    if (!ok) break;
    if (columns >= 3) times.push_back(v[0]);
    // Four columns are accepted only if the third repeats the time of the first in all rows;
    // otherwise the meaning of the columns is unclear and the file is refused.
    if (columns == 4 && v[0] != v[2]) repeatedTime = false;
    ++p;
    pos = e + 1;
  }
  if (p < kMinimumPoints || (columns == 4 && !repeatedTime)) return nullptr;
  auto fid = NewTextDescriptor(file);
  NMRFrame& f = fid->frame[1];
  f.pts = static_cast<int32_t>(p);
  f.MHz = CarrierPreference();
  f.range = 20;
  if (times.size() >= 2) {
    // The mean step over the whole table, which evens out rounding in the printed times.
    double dwell = (times.back() - times.front()) / static_cast<double>(times.size() - 1);
    // The time unit from the header, else from the size of the step.
    std::string h(head);
    for (auto& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double scale = h.find("(us)") != std::string::npos || h.find("(µs)") != std::string::npos ? 1e-6
                   : h.find("(ms)") != std::string::npos                                     ? 1e-3
                   : h.find("(s)") != std::string::npos                                      ? 1.0
                   : dwell > 0.1                                                             ? 1e-6
                                                                                             : 1.0;
    double seconds = dwell * scale;
    // A step of 100 under "(us)" is 0.0001 s, which at 400 MHz gives 1 / 0.04 = 25 ppm. A step
    // that is zero, negative or not finite leaves the 20 ppm set above.
    if (seconds > 0 && std::isfinite(seconds)) f.range = static_cast<float>(1 / (f.MHz * seconds));
  }
  f.start = -f.range / 2;
  fid->tIndex = 1;
  fid->FTpref[1] = 32;
  fid->Xindex = 1;
  fid->phaseable[0] = 1;
  fid->header = static_cast<uint32_t>(begin);
  uint32_t reCol = columns == 2 ? 0 : 1, imCol = columns == 2 ? 1 : columns == 3 ? 2 : 3;
  uint32_t sepCode = sep == ',' ? 1 : sep == ';' ? 2 : sep == '\t' ? 3 : 0;
  // Packs all the loader needs: the layout in bits 0-7, the real column in 8-11, the imaginary one
  // in 12-15, the separator in 16-19 and the decimal comma in bit 20. Three columns with
  // semicolons add 0x122100 to the layout code.
  fid->blockHeader = kASCIIDelimited | reCol << 8 | imCol << 12 | sepCode << 16 | uint32_t(decimalComma) << 20;
  FillEmptyFrames(*fid);
  return fid;
}

}  // namespace

// The order matters: the layouts with a distinctive header come first and commit the file, so a
// failure there returns null without trying the looser ones. PpmTable reports through refused
// whether the search may go on. The views point into the local text, so descriptors keep offsets,
// not views.
std::unique_ptr<FID> ASCIIFile(const std::string& file) {
  std::optional<std::string> text = HugeString(file);
  if (!text || text->empty()) return nullptr;
  std::string_view t(*text);
  if (size_t at = t.find("first frequency ="); at != std::string_view::npos) return FirstFrequencyHeader(file, t, at);
  if (size_t at = After(t, "number of dimensions ="); at != std::string_view::npos) return DimensionsHeader(file, t, at);
  if (t.rfind("   0.0000000e+00", 0) == 0) return FixedWidthTable(file, t);
  size_t from = 0;
  bool refused = false;
  if (auto fid = PpmTable(file, t, from, refused)) return fid;
  if (refused) return nullptr;
  if (auto fid = TwoColumns(file, t)) return fid;
  return DelimitedTable(file, t);
}

namespace {

// Keeps infinities and NaN out of the points. pos has moved on even when such a value is rejected.
bool ReadFinite(std::string_view t, size_t& pos, double& v) { return ReadFloat(t, pos, v) && std::isfinite(v); }

}  // namespace

// Returns 0 on success and 1 on failure, when values may be partly filled. n counts floats, so
// complex data has n / 2 points. All positions below are relative to fid.header, where the file
// must already stand.
int LoadASCIIPoints(FID& fid, std::FILE* file, float* values, int64_t n) {
  std::string content;
  if (!ReadRestOfFile(file, content)) return 1;
  // Ends the last line even if the file does not, and gives reads beyond the data blank lines on
  // which they fail.
  content += "\r\n\r\n";
  std::string_view t(content);
  const uint32_t mode = fid.blockHeader;
  const bool pairsMode = mode >= 4 && mode <= 15;
  const bool realOnly = fid.flags & kFIDRealOnly;
  int64_t rows = pairsMode ? 1 : std::max(fid.frame[fid.Yindex].pts, 1);
  if (rows <= 0 || n <= 0) return 1;
  const int64_t c = n / rows;

  // Compares the low byte, since the higher bits of this code carry the columns and the separator.
  if ((mode & 0xFF) == kASCIIDelimited) {
    const size_t reCol = (mode >> 8) & 0xF, imCol = (mode >> 12) & 0xF;
    const uint32_t sepCode = (mode >> 16) & 0xF;
    const bool decimalComma = (mode >> 20) & 1;
    const char sep = sepCode == 1 ? ',' : sepCode == 2 ? ';' : sepCode == 3 ? '\t' : ' ';
    size_t pos = 0;
    for (int64_t k = 0; k < n / 2; ++k) {
      if (pos >= t.size()) return 1;
      size_t e = LineEnd(t, pos);
      std::string_view line = t.substr(pos, e - pos);
      std::vector<std::string_view> cells = Cells(line, sep);
      double re = 0, im = 0;
      if (cells.size() <= std::max(reCol, imCol) || !CellNumber(cells[reCol], decimalComma, re) ||
          !CellNumber(cells[imCol], decimalComma, im))
        return 1;
      values[2 * k] = static_cast<float>(re);
      values[2 * k + 1] = static_cast<float>(im);
      pos = e + 1;
    }
    return 0;
  }

  if (mode == kASCIIFixedWidth) {
    for (int64_t r = 0; r < rows; ++r)
      for (int64_t k = 0; k < c; ++k) {
        // Skips the header line of c + 1 cells with its line feed and the ppm cell of the first
        // row, then advances by whole rows of 16 * c + 17 characters. With c = 2 the rows' values
        // start at 65, 114 and so on. This requires full-width lines ending in a single character.
        size_t at = static_cast<size_t>(16 * (c + 1) + 17 + r * (16 * c + 17) + 16 * k);
        if (at + 1 > t.size()) return 1;
        auto v = ParseDouble(t.substr(at, 16));
        if (!v || !std::isfinite(*v)) return 1;
        values[r * c + k] = static_cast<float>(*v);
      }
    return 0;
  }

  if (realOnly && !pairsMode) {
    if (rows == 1) {
      size_t pos = 1;  // the header points at the character before the first value
      for (int64_t k = 0; k < n; ++k) {
        if (pos >= t.size()) return 1;
        size_t e = LineEnd(t, pos);
        std::string_view line = t.substr(pos, e - pos);
        size_t i = 0;
        double skip = 0, v = 0;
        bool ok;
        // In the two column layouts the first number is the ppm value, already used for the axis,
        // so it is read and dropped.
        if (mode == kASCIITabColumns)
          ok = ReadFloat(line, i, skip) && ReadFinite(line, i, v);
        else if (mode == kASCIICommaColumns)
          ok = ReadFloat(line, i, skip) && Literal(line, i, ", ") && ReadFinite(line, i, v);
        else
          ok = ReadFinite(line, i, v);
        if (!ok) return 1;
        values[k] = static_cast<float>(v);
        pos = e + 1;
      }
      return 0;
    }
    const char sep = (mode & 0x2) ? ',' : '\t';
    size_t pos = 1;
    for (int64_t r = 0; r < rows; ++r) {
      if (pos >= t.size()) return 1;
      size_t e = LineEnd(t, pos);
      std::vector<std::string_view> fields = Fields(t.substr(pos, e - pos), sep);
      // Field 0 is the row's ppm value, hence c + 1 fields. Extra ones, such as that after a
      // trailing separator, are ignored.
      if (static_cast<int64_t>(fields.size()) < c + 1) return 1;
      for (int64_t k = 0; k < c; ++k) {
        size_t i = 0;
        double v = 0;
        if (!ReadFinite(fields[static_cast<size_t>(k + 1)], i, v)) return 1;
        values[r * c + k] = static_cast<float>(v);
      }
      pos = e + 1;
    }
    return 0;
  }

  // Complex pairs, one real and one imaginary value per line.
  size_t pos = 0;
  for (int64_t k = 0; k < n / 2; ++k) {
    if (pos >= t.size()) return 1;
    size_t e = LineEnd(t, pos);
    std::string_view line = t.substr(pos, e - pos);
    size_t i = 0;
    double re = 0, im = 0;
    if (!ReadFinite(line, i, re) || !ReadFinite(line, i, im)) return 1;
    values[2 * k] = static_cast<float>(re);
    values[2 * k + 1] = static_cast<float>(im);
    pos = e + 1;
  }
  // A spectrum listed from its lowest frequency, -width/2, up to one point below +width/2:
  // index 0 becomes the highest frequency (the first point, +-width/2 being one), index i the
  // point listed N - i, so that the carrier falls at index N/2 as in a transformed FID.
  if (mode == kASCIIPairsAscending)
    for (int64_t a = 1, b = n / 2 - 1; a < b; ++a, --b) {
      // With four points listed at -w/2, -w/4, 0 and w/4, indices 1 and 3 change places and 0 and
      // 2 stay, giving -w/2, w/4, 0, -w/4. Real and imaginary parts move together.
      std::swap(values[2 * a], values[2 * b]);
      std::swap(values[2 * a + 1], values[2 * b + 1]);
    }
  return 0;
}
