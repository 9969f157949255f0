#include "import/jcamp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "import/bruker.h"
#include "import/fid.h"
#include "import/jcampnumbers.h"
#include "import/textloaders.h"
#include "platform/atomicfile.h"
#include "platform/numtext.h"

namespace {

constexpr uint64_t kLargestFile = uint64_t(1) << 31;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value of a record: the rest of its line, without a trailing "$$" comment.
std::string_view LineValue(std::string_view text, size_t pos) {
  size_t eol = text.find('\n', pos);
  std::string_view v = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
  size_t comment = v.find("$$");
  if (comment != std::string_view::npos) v = v.substr(0, comment);
  return Trim(v);
}

size_t NextLine(std::string_view text, size_t pos) {
  size_t eol = text.find('\n', pos);
  return eol == std::string_view::npos ? text.size() : eol + 1;
}

std::vector<std::string_view> SplitList(std::string_view v) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= v.size()) {
    size_t c = v.find(',', i);
    if (c == std::string_view::npos) c = v.size();
    out.push_back(Trim(v.substr(i, c - i)));
    i = c + 1;
  }
  return out;
}

double Number(std::string_view v, double otherwise) {
  double d = 0;
  return ParseDoublePrefix(v, d) ? d : otherwise;
}

std::vector<double> NumberList(std::string_view v) {
  std::vector<double> out;
  for (auto item : SplitList(v)) out.push_back(Number(item, NAN));
  return out;
}

std::string Upper(std::string_view v) {
  std::string s;
  for (char c : v)
    if (c != ' ' && c != '\t') s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return s;
}

// Larmor frequencies relative to 1H, for the indirect axis of a heteronuclear 2D.
double RelativeFrequency(std::string_view nucleus) {
  struct Ratio {
    const char* name;
    double ratio;
  } ratios[] = {{"1H", 1.0},          {"2H", 0.15350609},  {"13C", 0.25145020}, {"15N", 0.10136767},
                {"19F", 0.94094011},  {"31P", 0.40480742}, {"29SI", 0.19867187}, {"11B", 0.32083974},
                {"17O", 0.13556457},  {"7LI", 0.38863797}, {"23NA", 0.26451900}, {"27AL", 0.26056859}};
  std::string n = Upper(nucleus);
  if (!n.empty() && n[0] == '^') n.erase(0, 1);
  for (const auto& r : ratios)
    if (n == r.name) return r.ratio;
  return 0;
}

// "^13C", "13C", "1H": mass, element letter, and a lower-case second letter.
void ParseJCAMPNucleus(std::string_view v, NMRFrame& f) {
  size_t i = 0;
  if (i < v.size() && v[i] == '^') ++i;
  int mass = 0;
  size_t digits = i;
  while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) mass = mass * 10 + (v[i++] - '0');
  if (i == digits || i >= v.size() || !std::isalpha(static_cast<unsigned char>(v[i])) || mass > 255) return;
  f.mass = static_cast<uint8_t>(mass);
  f.atom = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(v[i])));
  f.lower = i + 1 < v.size() && std::islower(static_cast<unsigned char>(v[i + 1])) ? static_cast<uint8_t>(v[i + 1]) : 0;
}

// What the header scan learns.
struct Header {
  std::string title;
  bool titleSeen = false;
  bool link = false;         // the file began with a LINK block
  bool fid = false;          // time-domain data
  bool twoD = false;         // nD NTUPLES
  bool refused = false;
  bool ntuples = false;
  bool ppm = false;
  double firstX = NAN, lastX = NAN, xFactor = 1, yFactor = 1, iFactor = 1, deltaX = NAN;
  int64_t points = 0;
  double mhz = 0;
  NMRFrame nucleus;
  int8_t acquisition = 0;
  std::string solvent;
  double temperature = NAN;
  size_t data = std::string::npos;  // start of the data section
  int recognised = 0;
  std::string acquisitionMode;
  double referencePoint = NAN, referenceShift = NAN;  // ".SHIFT REFERENCE": point (from 1), ppm
  // 2D lists, one entry per variable (rows, columns, dependent...).
  std::vector<double> dims, firsts, lasts, factors;
  std::vector<std::string> units, symbols, nuclei, types;
};

bool Ignored(std::string_view v) { return v.empty() || static_cast<unsigned char>(v.front()) <= '$'; }

// The acquisition mode. "SIMULTANEOUS" detection has the sense of simultaneous detection in a
// Bruker acquisition folder (Bruker and Nanalysis FID exports agree: taken as the opposite sense,
// their spectra come out mirrored about the carrier); any other mode but sequential or
// single-channel detection is simultaneous quadrature of the opposite sense.
int8_t AcquisitionCode(const Header& h) {
  const std::string& m = h.acquisitionMode;
  if (m.empty()) return 0;
  if (m.rfind("SEQUENTIAL", 0) == 0) return 1;
  if (m.rfind("SINGLE", 0) == 0) return 2;
  if (m.rfind("SIMULTANEOUS", 0) == 0) return m.find("DQD") != std::string::npos ? 3 : 1;
  return 32;
}

// Moves an axis so that the referenced point (counted from 1 in stored order; "20000.5" lies
// halfway between two points) lies at the referenced shift, when the file gives a usable
// ".SHIFT REFERENCE".
void ApplyShiftReference(const Header& h, NMRFrame& f, bool reversed) {
  if (!std::isfinite(h.referencePoint) || !std::isfinite(h.referenceShift) || f.pts < 1) return;
  const double p = h.referencePoint;
  if (p < 1 || p > f.pts) return;
  const double index = reversed ? f.pts - p : p - 1;
  double start = h.referenceShift - f.range * (1 - (index + 0.5) / f.pts);
  if (std::isfinite(start)) f.start = static_cast<float>(start);
}

bool ScanHeader(std::string_view text, Header& h) {
  std::string name;
  size_t pos = 0;
  while ((pos = NextParameter(text, pos, name)) != std::string_view::npos) {
    std::string_view value = LineValue(text, pos);
    bool used = !Ignored(value) || name == "XYDATA" || name == "DATATABLE" || name == "NTUPLES";
    if (!used) continue;
    auto count = [&h] { ++h.recognised; };
    if (name == "TITLE") {
      if (!h.titleSeen) {
        h.titleSeen = true;
        h.title = std::string(value);
        count();
      } else if (!h.link) {
        // A new block. Exported by Bruker, the first block's parameters end in a known line;
        // the scan goes on from there. Otherwise the new block's records follow.
        size_t end = text.find("End of Bruker specific parameters", pos);
        if (end != std::string_view::npos) pos = end;
      }
    } else if (name == "DATATYPE") {
      std::string t = Upper(value);
      if (t == "LINK") {
        h.link = true;
        continue;
      }
      size_t nmr = t.rfind("NMR", 0) == 0 ? 0 : (t.rfind("NDNMR", 0) == 0 ? 2 : std::string::npos);
      if (nmr == std::string::npos || t.size() < nmr + 4) {
        h.refused = true;
        return false;
      }
      h.twoD = nmr == 2;
      char kind = t[nmr + 3];
      if (kind == 'P') {
        h.refused = true;  // peak tables
        return false;
      }
      h.fid = kind == 'F';
      count();
    } else if (name == "DATACLASS") {
      if (Upper(value).rfind("N", 0) == 0) h.ntuples = true;
      count();
    } else if (name == "UNITS" || name == "XUNITS") {
      if (h.units.empty() && name == "UNITS")
        for (auto u : SplitList(value)) h.units.push_back(Upper(u));
      h.ppm = Upper(value).rfind("P", 0) == 0;
      count();
    } else if (name == "FIRSTX" || name == "FIRST") {
      if (std::isnan(h.firstX)) h.firstX = Number(value, NAN);
      if (name == "FIRST" && h.firsts.empty()) h.firsts = NumberList(value);
      count();
    } else if (name == "LASTX" || name == "LAST") {
      if (std::isnan(h.lastX)) h.lastX = Number(value, NAN);
      if (name == "LAST" && h.lasts.empty()) h.lasts = NumberList(value);
      count();
    } else if (name == "DELTAX") {
      h.deltaX = Number(value, NAN);
    } else if (name == "XFACTOR") {
      h.xFactor = Number(value, 1);
      count();
    } else if (name == "YFACTOR") {
      h.yFactor = Number(value, 1);
      count();
    } else if (name == "NPOINTS" || name == "VARDIM") {
      double n = Number(value, 0);
      h.points = std::isfinite(n) && n > 0 && n < 1e9 ? static_cast<int64_t>(std::llround(n)) : 0;
      if (name == "VARDIM") h.dims = NumberList(value);
      count();
    } else if (name == ".ACQUISITIONMODE") {
      h.acquisitionMode = Upper(value);
      count();
    } else if (name == ".SHIFTREFERENCE") {
      // "INTERNAL, CDCl3, 1, 15.47866": the point (counted from 1 in stored order) and its shift.
      auto fields = SplitList(value);
      if (fields.size() >= 4) {
        h.referencePoint = Number(fields[2], NAN);
        h.referenceShift = Number(fields[3], NAN);
      }
    } else if (name == ".OBSERVEFREQUENCY") {
      h.mhz = Number(value, 0);
      count();
    } else if (name == ".OBSERVENUCLEUS") {
      ParseJCAMPNucleus(value, h.nucleus);
      count();
    } else if (name == ".NUCLEUS") {
      for (auto n : SplitList(value)) h.nuclei.emplace_back(n);
    } else if (name == "SYMBOL") {
      for (auto n : SplitList(value)) h.symbols.push_back(Upper(n));
    } else if (name == "VARTYPE") {
      for (auto n : SplitList(value)) h.types.push_back(Upper(n));
    } else if (name == ".SOLVENTNAME") {
      std::string_view word = value.substr(0, value.find_first_of(" \t"));
      h.solvent = std::string(word.substr(0, 15));
      count();
    } else if (name == "TEMPERATURE") {
      h.temperature = Number(value, NAN);
      count();
    } else if (name == "NTUPLES") {
      h.ntuples = true;
      count();
    } else if (name == "FACTOR") {
      h.factors = NumberList(value);
      if (h.factors.size() >= 1) h.xFactor = h.factors[0];
      if (h.factors.size() >= 2) h.yFactor = h.factors[1];
      if (h.factors.size() >= 3) h.iFactor = h.factors[2];
      count();
    } else if (name == "XYDATA" && !h.ntuples) {
      count();
      h.data = NextLine(text, pos);
      return true;
    } else if (name == "PAGE" && h.twoD) {
      // The pages of a 2D: the loader walks them from the first one.
      h.data = text.rfind('\n', pos) == std::string_view::npos ? 0 : text.rfind('\n', pos) + 1;
      return true;
    } else if (name == "DATATABLE" && h.ntuples) {
      count();
      h.data = NextLine(text, pos);
      return true;
    }
  }
  return false;
}

// How the data lines of a section begin: with an abscissa (in X units divided by the X factor,
// or a point counter, as some writers use), or with an ordinate; and what each line's abscissa
// must then be.
struct Abscissae {
  bool present = true;
  AbscissaCheck check;
};

Abscissae ReadAbscissae(std::string_view section, double firstX, double lastX, double xFactor, int64_t points) {
  Abscissae a;
  const double first = xFactor != 0 ? firstX / xFactor : NAN;
  const double unit = xFactor != 0 && points > 1 ? (lastX - firstX) / xFactor / static_cast<double>(points - 1) : 0;
  a.check = AbscissaCheck{first, unit};
  FirstLines fl;
  if (!ReadFirstLines(section, fl)) return a;  // the decoding tells what is wrong
  const bool atFirst = std::fabs(fl.x0 - first) <= 1;
  double perPoint = NAN;  // the step of the first numbers of the first two lines, per point
  int64_t newPoints = fl.ordinates0 - (fl.endsInDif ? 1 : 0);
  if (fl.twoLines && newPoints > 0) perPoint = (fl.x1 - fl.x0) / static_cast<double>(newPoints);
  const bool unitSteps = unit != 0 && std::fabs(std::fabs(perPoint / unit) - 1) < 1e-3;
  const bool counterSteps = std::fabs(std::fabs(perPoint) - 1) < 1e-6;
  if (counterSteps && !unitSteps) {
    a.check = AbscissaCheck{fl.x0, perPoint > 0 ? 1.0 : -1.0, true};
  } else if (!atFirst && unitSteps) {
    a.check = AbscissaCheck{fl.x0, perPoint > 0 ? std::fabs(unit) : -std::fabs(unit)};  // steady, but beside FIRSTX
  } else if (!atFirst) {
    a.present = false;
  }
  return a;
}

// The ordinates of a data section decode completely: right count, every number readable,
// every Y-check right, every abscissa at its point, nothing beyond the count.
bool DataDecode(std::string_view section, int64_t count, bool skipAbscissa, const AbscissaCheck* check) {
  SqueezeResult r = SqueezedNumbers(section, nullptr, count, 1, skipAbscissa, 1, true, check);
  return r.status == SqueezeStatus::Complete && !r.overflow;
}

// The number of ordinates a data section holds, or -1 when it does not decode.
int64_t CountOrdinates(std::string_view section, bool skipAbscissa) {
  SqueezeResult r = SqueezedNumbers(section, nullptr, INT64_MAX, 1, skipAbscissa, 1, false);
  return r.status == SqueezeStatus::Ended ? r.stored : -1;
}

// The pages of a 2D: where each data table starts and which part it holds.
struct Page {
  size_t data;      // first data line
  bool imaginary;   // an I page
};

std::vector<Page> FindPages(std::string_view text, size_t from) {
  std::vector<Page> pages;
  std::string name;
  size_t pos = from;
  while ((pos = NextParameter(text, pos, name)) != std::string_view::npos) {
    if (name != "DATATABLE") continue;
    std::string v = Upper(LineValue(text, pos));
    // "(T2++(I..I))": the dependent symbol after "++(".
    size_t open = v.find("++(");
    bool imaginary = open != std::string::npos && open + 3 < v.size() && v[open + 3] == 'I';
    pages.push_back(Page{NextLine(text, pos), imaginary});
  }
  return pages;
}

std::unique_ptr<FID> Build2D(std::string_view text, Header& h, std::unique_ptr<FID> fid) {
  // Variables: rows (first independent), columns (second), then the dependent ones.
  if (h.dims.size() < 3 || h.firsts.size() < 2 || h.lasts.size() < 2) return nullptr;
  int64_t rows = static_cast<int64_t>(h.dims[0]), columns = static_cast<int64_t>(h.dims[1]);
  if (!(rows >= 1 && columns >= 2 && rows <= 65536 && columns <= (1 << 22))) return nullptr;
  bool complex = h.symbols.size() >= 4 && h.symbols[2] == "R" && h.symbols[3] == "I";
  std::vector<Page> pages = FindPages(text, h.data);
  if (static_cast<int64_t>(pages.size()) != rows * (complex ? 2 : 1)) return nullptr;
  // Page lines begin with the column abscissa, checked when it reads as one.
  Abscissae columnX;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (complex && pages[p].imaginary != (p % 2 == 1)) return nullptr;
    size_t end = p + 1 < pages.size() ? pages[p + 1].data : text.size();
    std::string_view section = text.substr(pages[p].data, end - pages[p].data);
    if (p == 0) {
      double factor = h.factors.size() > 1 && h.factors[1] != 0 ? h.factors[1] : 1;
      columnX = ReadAbscissae(section, h.firsts[1], h.lasts[1], factor, columns);
    }
    if (!DataDecode(section, columns, true, columnX.present ? &columnX.check : nullptr)) return nullptr;
  }
  auto unit = [&h](size_t i) { return i < h.units.size() ? h.units[i] : std::string(); };
  double mhz = h.mhz > 0 ? h.mhz : 1;
  uint32_t options = kJCAMPPages;
  // Columns: the direct dimension, frame 2.
  NMRFrame& x = fid->frame[2];
  x = h.nucleus;
  x.pts = static_cast<int32_t>(columns);
  x.MHz = static_cast<float>(mhz);
  double dx = std::fabs(h.firsts[1] - h.lasts[1]) / static_cast<double>(columns - 1);
  if (!(dx > 0) || !std::isfinite(dx)) return nullptr;
  bool timeColumns = unit(1).rfind("SEC", 0) == 0;
  if (timeColumns) {
    x.range = static_cast<float>(1 / (mhz * dx));
    x.start = static_cast<float>(-x.range / 2);
    if (h.firsts[1] > h.lasts[1]) options |= kJCAMPReverse;
  } else {
    double f = unit(1).rfind("P", 0) == 0 ? 1 : 1 / mhz;
    x.range = static_cast<float>(columns * dx * f);
    x.start = static_cast<float>((std::min(h.firsts[1], h.lasts[1]) - dx / 2) * f);
    if (h.lasts[1] > h.firsts[1]) options |= kJCAMPReverse;
  }
  // Rows: a frequency axis, or an index axis (delays, gradients...).
  NMRFrame& y = fid->frame[1];
  y.pts = static_cast<int32_t>(rows);
  bool frequencyRows = unit(0).rfind("HZ", 0) == 0 || unit(0).rfind("P", 0) == 0;
  if (frequencyRows && rows > 1) {
    double ratio = 1;
    if (h.nuclei.size() >= 2) {
      double r0 = RelativeFrequency(h.nuclei[0]), r1 = RelativeFrequency(h.nuclei[1]);
      if (r0 > 0 && r1 > 0) ratio = r0 / r1;
      ParseJCAMPNucleus(h.nuclei[0], y);
    } else {
      y.mass = x.mass;
      y.atom = x.atom;
      y.lower = x.lower;
    }
    double ymhz = mhz * ratio;
    double dy = std::fabs(h.firsts[0] - h.lasts[0]) / static_cast<double>(rows - 1);
    double f = unit(0).rfind("P", 0) == 0 ? 1 : 1 / ymhz;
    y.MHz = static_cast<float>(ymhz);
    y.range = static_cast<float>(rows * dy * f);
    y.start = static_cast<float>((std::min(h.firsts[0], h.lasts[0]) - dy / 2) * f);
    if (h.lasts[0] > h.firsts[0]) options |= kJCAMPReverseRows;
  } else {
    y.atom = '.';
    y.MHz = 1;
    y.range = static_cast<float>(rows);
    y.start = 0;
  }
  // The reference names a point of the direct axis (of the spectrum an FID becomes).
  ApplyShiftReference(h, x, !timeColumns && (options & kJCAMPReverse));
  fid->frame[0].pts = fid->frame[3].pts = 1;
  fid->Xindex = 2;
  fid->Yindex = 1;
  double yf = h.factors.size() > 2 ? h.factors[2] : 1;
  double imf = h.factors.size() > 3 ? h.factors[3] : yf;
  fid->frame[3].range = static_cast<float>(yf);
  fid->frame[3].start = static_cast<float>(imf);
  if (complex) {
    options |= kJCAMPNtuples;
    fid->phaseable[0] = 2;
  } else {
    fid->flags |= kFIDRealOnly;
  }
  if (h.fid && timeColumns) {
    fid->tIndex = 2;
    fid->FTpref[2] = h.acquisition ? h.acquisition : 32;
  }
  fid->blockSize = options;
  fid->header = static_cast<uint32_t>(h.data);
  return fid;
}

}  // namespace

std::unique_ptr<FID> JCAMP_File(const std::string& file) {
  std::string content;
  if (!ReadWholeFile(file, content, kLargestFile) || content.empty()) return nullptr;
  std::string_view text(content);
  Header h;
  bool dataFound = ScanHeader(text, h);
  if (h.refused || !dataFound || h.recognised < 12 || h.data >= text.size()) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->details = std::make_unique<AcquisitionDetails>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kJCAMPText;
  if (!h.title.empty()) {
    fid->extra = h.title;
    fid->flags |= kFIDHasTitle | kFIDOldExtrasWaiting;
  }
  std::strncpy(fid->details->solvent, h.solvent.c_str(), sizeof fid->details->solvent - 1);
  if (std::isfinite(h.temperature)) fid->details->temperature = static_cast<float>(h.temperature + 273.15);
  h.acquisition = AcquisitionCode(h);
  fid->FTpref[1] = h.acquisition;
  if (h.fid && text.find("##$DSPFVS=") != std::string_view::npos) {
    // A Bruker digital filter: its delay from the filter tables when the export names the
    // decimation, else measured when the points are first read.
    auto privateNumber = [text](const char* label, double otherwise) {
      size_t at = text.find(label);
      return at == std::string_view::npos ? otherwise : Number(LineValue(text, at + std::strlen(label)), otherwise);
    };
    double dspfvs = privateNumber("##$DSPFVS=", 0), decim = privateNumber("##$DECIM=", 0);
    double grpdly = privateNumber("##$GRPDLY=", -1);
    double delay = decim > 0 ? DigitalFilterDelay(static_cast<int>(dspfvs), static_cast<int>(decim), grpdly) : 0;
    if (delay != 0 && std::isfinite(delay)) {
      fid->frame[1].timeshift = static_cast<float>(-delay);
    } else {
      fid->frame[1].timeshift = static_cast<float>(dspfvs);
      fid->flags |= kFIDMeasureTimeShift;
    }
  }
  if (h.twoD) {
    fid->flags &= ~kFIDMeasureTimeShift;
    fid->frame[1].timeshift = 0;
    return Build2D(text, h, std::move(fid));
  }

  // One dimension.
  if (h.points < 2 || !std::isfinite(h.firstX) || !std::isfinite(h.lastX) || h.points > (int64_t(1) << 26))
    return nullptr;
  const double delta = std::fabs(h.firstX - h.lastX) / static_cast<double>(h.points - 1);
  if (!(delta > 0) || !std::isfinite(delta)) return nullptr;
  std::string_view section = text.substr(h.data);
  uint32_t options = h.ntuples ? uint32_t(kJCAMPNtuples) : 0u;
  const Abscissae x = ReadAbscissae(section, h.firstX, h.lastX, h.xFactor, h.points);
  const bool abscissa = x.present;
  const AbscissaCheck* check = abscissa ? &x.check : nullptr;
  if (!abscissa) options |= kJCAMPYOnly;
  // Every page must decode to its point count before the file is accepted.
  if (h.ntuples) {
    std::vector<Page> pages = FindPages(text, 0);
    if (pages.size() < 2 || pages[0].imaginary || !pages[1].imaginary) return nullptr;
    if (!DataDecode(text.substr(pages[0].data, pages[1].data - pages[0].data), h.points, abscissa, check) ||
        !DataDecode(text.substr(pages[1].data), h.points, abscissa, check))
      return nullptr;
  } else if (!DataDecode(section, h.points, abscissa, check)) {
    // Some writers give a point count one too large; the data and their own abscissa step
    // (first to last in steps of DELTAX) then agree on one fewer, which is the true count.
    int64_t found = CountOrdinates(section, abscissa);
    bool offByOne = found >= 2 && std::llabs(found - h.points) == 1 && std::isfinite(h.deltaX) && h.deltaX != 0 &&
                    std::llround(std::fabs(h.firstX - h.lastX) / std::fabs(h.deltaX)) + 1 == found;
    if (!offByOne) return nullptr;
    h.points = found;
    const Abscissae corrected = ReadAbscissae(section, h.firstX, h.lastX, h.xFactor, h.points);
    if (corrected.present != abscissa ||
        !DataDecode(section, h.points, abscissa, abscissa ? &corrected.check : nullptr))
      return nullptr;
  }
  const double step = std::fabs(h.firstX - h.lastX) / static_cast<double>(h.points - 1);

  NMRFrame& f = fid->frame[1];
  f.mass = h.nucleus.mass;
  f.atom = h.nucleus.atom;
  f.lower = h.nucleus.lower;
  f.pts = static_cast<int32_t>(h.points);
  double mhz = h.mhz > 0 ? h.mhz : 1;
  f.MHz = static_cast<float>(mhz);
  if (h.fid) {
    f.range = static_cast<float>(1 / (mhz * step));
    f.start = static_cast<float>(-f.range / 2);
    if (h.firstX > h.lastX) options |= kJCAMPReverse;
    if (h.firstX < 0) f.timeshift = static_cast<float>(h.firstX / step);
    fid->tIndex = 1;
    if (!h.ntuples) fid->flags |= kFIDRealOnly;
    fid->phaseable[0] = 1;
  } else {
    double factor = h.ppm ? 1 : 1 / mhz;
    f.range = static_cast<float>(h.points * step * factor);
    f.start = static_cast<float>((std::min(h.firstX, h.lastX) - step / 2) * factor);
    if (h.lastX > h.firstX) options |= kJCAMPReverse;
    if (!h.ntuples) fid->flags |= kFIDRealOnly;
  }
  // The point numbers of an FID's reference count in the spectrum it becomes.
  ApplyShiftReference(h, f, !h.fid && (options & kJCAMPReverse));
  fid->frame[0].pts = fid->frame[2].pts = fid->frame[3].pts = 1;
  fid->frame[3].range = static_cast<float>(h.yFactor);
  fid->frame[3].start = static_cast<float>(h.iFactor);
  fid->blockSize = options;
  fid->header = static_cast<uint32_t>(h.data);
  if (h.data > UINT32_MAX) return nullptr;
  return fid;
}

int LoadJCAMPPoints(FID& fid, std::FILE* file, float* dest, int64_t n) {
  // The rest of the file from the data section.
  std::string content;
  if (!ReadRestOfFile(file, content, kLargestFile)) return 1;
  std::string_view text(content);
  const uint32_t options = fid.blockSize;
  const bool skipAbscissa = !(options & kJCAMPYOnly);
  const double realFactor = fid.frame[3].range, imagFactor = fid.frame[3].start;

  if (options & kJCAMPPages) {
    const int64_t columns = fid.frame[2].pts, rows = fid.frame[1].pts;
    const bool complex = options & kJCAMPNtuples;
    if (n != rows * columns * (complex ? 2 : 1)) return 1;
    std::vector<Page> pages = FindPages(text, 0);
    if (static_cast<int64_t>(pages.size()) < rows * (complex ? 2 : 1)) return 1;
    for (size_t p = 0; p < pages.size() && static_cast<int64_t>(p) < rows * (complex ? 2 : 1); ++p) {
      int64_t row = complex ? static_cast<int64_t>(p / 2) : static_cast<int64_t>(p);
      if (options & kJCAMPReverseRows) row = rows - 1 - row;
      bool imaginary = complex && pages[p].imaginary;
      int64_t step = complex ? 2 : 1;
      float* start = dest + row * columns * step + (imaginary ? 1 : 0);
      size_t end = p + 1 < pages.size() ? pages[p + 1].data : text.size();
      SqueezeResult r = SqueezedNumbers(text.substr(pages[p].data, end - pages[p].data), start, columns,
                                        (options & kJCAMPReverse) ? -step : step, skipAbscissa,
                                        imaginary ? imagFactor : realFactor);
      if (r.status != SqueezeStatus::Complete) return 1;
    }
    return 0;
  }

  const bool ntuples = options & kJCAMPNtuples;
  int64_t step = ntuples ? 2 : 1;
  int64_t count = ntuples ? n / 2 : n;
  if (options & kJCAMPReverse) step = -step;
  SqueezeResult r = SqueezedNumbers(text, dest, count, step, skipAbscissa, realFactor);
  if (r.status != SqueezeStatus::Complete) return 1;
  if (!ntuples) return 0;
  std::vector<Page> pages = FindPages(text, r.stop);
  if (pages.empty()) return 1;
  r = SqueezedNumbers(text.substr(pages[0].data), dest + 1, count, step, skipAbscissa, imagFactor);
  return r.status == SqueezeStatus::Complete ? 0 : 1;
}
