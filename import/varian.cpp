// The Varian importer: a data folder holding "fid" (a 32-byte file header, then blocks that each
// start with a 28-byte block header), the parameter file "procpar" and usually the title "text".
// The file header gives the storage; "procpar" the frequencies, widths, referencing, phases,
// nuclei, the arraying of the experiment and the acquisition order of the indirect dimensions.
#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "import/procpar.h"
#include "import/varianaxes.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "platform/atomicfile.h"

namespace {

constexpr uint32_t kVarianVersion = 141;
constexpr uint32_t kFileHeaderBytes = 32;
constexpr uint32_t kBlockHeaderBytes = 28;
constexpr uint64_t kLargestTitle = uint64_t(1) << 20;  // bytes of "text" taken as the title

// File header status bits.
constexpr int16_t kStatusSpectrum = 0x2;
constexpr int16_t kStatusInt32 = 0x4;
constexpr int16_t kStatusFloat = 0x8;
constexpr int16_t kStatusComplex = 0x10;
constexpr int16_t kStatusHypercomplex = 0x40;

// A dimension's nucleus code: the three nuclei of VarianNucleus, or an index axis.
constexpr int kIndexAxis = -1;

struct FileHeader {
  int32_t blocks, traces, np, elementBytes, traceBytes, blockBytes;
  int16_t version, status;
  int32_t blockHeaders;
};

int32_t S32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
int16_t S16(const uint8_t* p) { return static_cast<int16_t>((uint16_t(p[0]) << 8) | p[1]); }

FileHeader ParseFileHeader(const uint8_t* h) {
  return {S32(h), S32(h + 4), S32(h + 8), S32(h + 12), S32(h + 16), S32(h + 20), S16(h + 24), S16(h + 26), S32(h + 28)};
}

// "H1" gives H and 1, "C13" C and 13, "Si29" S, i and 29: the element letter, a second letter
// when it is lower case, then up to three digits of mass.
struct Nucleus {
  uint8_t atom = 0, lower = 0, mass = 0;
};
Nucleus ParseNucleus(const std::string& text) {
  Nucleus n;
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return n;
  n.atom = static_cast<uint8_t>(text[0]);
  size_t i = 1;
  if (i < text.size() && static_cast<unsigned char>(text[i]) > '`') n.lower = static_cast<uint8_t>(text[i++]);
  int mass = 0;
  for (int digits = 0; digits < 3 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++digits)
    mass = mass * 10 + (text[i++] - '0');
  n.mass = mass <= 255 ? static_cast<uint8_t>(mass) : 0;
  return n;
}

// The acquisition code of frame 1 from the indirect-dimension coefficients "f1coef".
int8_t CodeOfCoefficients(const std::string& f1coef) {
  static const char* const kOppositeEchoAntiecho[] = {"1 0 -1 0 0 -1 0 -1", "1 0 1 0 0 1 0 1", "1 0 1 0 0 -1 0 1",
                                                      "1 0 0 1 0 -1 -1 0"};
  static const char* const kEchoAntiecho[] = {"1 0 1 0 0 1 0 -1", "1 0 0 1 0 -1 1 0", "1 0 -1 0 0 1 0 1"};
  for (const char* t : kOppositeEchoAntiecho)
    if (f1coef == t) return 34;
  for (const char* t : kEchoAntiecho)
    if (f1coef == t) return 6;
  return 33;
}

// Copies at most `count` characters of text, keeping the terminating zero.
template <size_t N>
void CopyText(const std::string& text, size_t count, char (&out)[N]) {
  size_t n = std::min({text.size(), count, N - 1});
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

bool Finite(const NMRFrame& f) {
  return std::isfinite(f.range) && std::isfinite(f.start) && std::isfinite(f.MHz) && std::isfinite(f.ph[0]) &&
         std::isfinite(f.ph[1]) && std::isfinite(f.timeshift);
}

std::unique_ptr<FID> Import(const std::string& path) {
  // 1. The file header of "fid".
  const std::string data = WithLastComponent(path, "fid");
  std::string bytes;
  if (!ReadFileBytes(data, 0, kFileHeaderBytes, bytes)) return nullptr;
  const FileHeader h = ParseFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  const std::optional<uint64_t> fileSize = FileSize(data);
  if (!fileSize || *fileSize < kFileHeaderBytes) return nullptr;

  // 2. A zeroed descriptor.
  auto fid = std::make_unique<FID>();
  fid->file = data;
  fid->version = kVarianVersion;
  fid->flags = kFIDVarianBinary;
  fid->header = kFileHeaderBytes;
  fid->blockHeader = kBlockHeaderBytes;

  // 3. The storage. Blocks must hold whole traces of np values behind one block header, as the
  // point decoder reads them.
  const bool spectrum = h.status & kStatusSpectrum;
  int width = 4;
  if (h.status & kStatusFloat) {
    fid->numberType = kFloat32;
  } else if (h.status & kStatusInt32) {
    fid->numberType = kInt32;
  } else if (h.elementBytes == 4) {
    fid->numberType = kFloat32;  // 16-bit status with 4 bytes per element: floats
  } else {
    fid->numberType = kInt16;
    width = 2;
  }
  const bool realOnly = !(h.status & (kStatusComplex | kStatusHypercomplex));
  if (realOnly) fid->flags |= kFIDRealOnly;
  if (h.blocks < 1 || h.traces < 1 || h.np < 1 || h.elementBytes != width) return nullptr;
  if (!realOnly && h.np % 2 != 0) return nullptr;
  const int64_t blockData = int64_t(h.traces) * h.np * width;
  if (int64_t(h.blockBytes) - kBlockHeaderBytes != blockData || blockData > UINT32_MAX) return nullptr;
  fid->blockSize = static_cast<uint32_t>(blockData);

  // 4. The title.
  std::string title;
  if (ReadWholeFile(WithLastComponent(path, "text"), title, kLargestTitle)) {
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r' || title.back() == 0)) title.pop_back();
    if (!title.empty()) {
      fid->extra = std::move(title);
      fid->flags |= kFIDHasTitle | kFIDOldExtrasWaiting;
    }
  }

  // 5. The parameters; rows actually stored.
  std::optional<VarianParameters> read = ReadProcpar(WithLastComponent(path, "procpar"));
  if (!read) return nullptr;
  VarianParameters& p = *read;
  const int64_t storedBlocks = std::min<int64_t>(h.blocks, int64_t(*fileSize - kFileHeaderBytes) / h.blockBytes);
  int64_t rows = storedBlocks * h.traces;
  if (rows < 1 || rows > INT32_MAX) return nullptr;

  // 6. Acquisition details.
  fid->details = std::make_unique<AcquisitionDetails>();
  fid->details->temperature = static_cast<float>(p.temp + 273.15);
  if (!std::isfinite(fid->details->temperature)) fid->details->temperature = 0;
  CopyText(UpToQuote(p.solvent), 16, fid->details->solvent);
  CopyText(UpToQuote(p.seqfil), 16, fid->details->pulseProgram);

  // 7. The nuclei of the observe channel and the two decouplers.
  const std::array<std::string, 3> nucleusTexts = {UpToQuote(p.tn), UpToQuote(p.dn), UpToQuote(p.dn2)};
  const Nucleus nuclei[3] = {ParseNucleus(nucleusTexts[0]), ParseNucleus(nucleusTexts[1]),
                             ParseNucleus(nucleusTexts[2])};

  // 8. Dimensions.
  int dims = 1;
  if (rows > 1) {
    if (p.ni <= 1) {
      p.ni = p.ni2;
      p.ni2 = 0;
      dims = 2;
    } else {
      dims = p.ni2 >= 2 ? 3 : 2;
    }
  }

  // 9. Axis letters: the nucleus of each dimension (k = 0 the direct one).
  int codes[3] = {kVarianObserve, kVarianObserve, kVarianObserve};
  bool unknown = false;
  for (int k = 0; k < dims; ++k) {
    char c = k < static_cast<int>(p.axis.size()) ? p.axis[k] : '"';
    if (c == 'p') codes[k] = kVarianObserve;
    else if (c == '1' || c == 'd') codes[k] = kVarianDecoupler;
    else if (c == '2') codes[k] = kVarianSecondDecoupler;
    // A text shorter than the dimensions: an indirect dimension of a short array is an index
    // axis. The direct dimension always has its nucleus.
    else if (c == '"') codes[k] = k >= 1 && rows <= 127 ? kIndexAxis : kVarianObserve;
    else unknown = true;
  }
  bool inadequate = false, asked = false;
  float centres[3] = {0, 0, 0};
  if (unknown) {
    if (UpToQuote(p.seqfil).rfind("inadqt", 0) == 0) {
      inadequate = true;
    } else {
      int answered[3] = {kVarianObserve, kVarianObserve, kVarianObserve};
      AskTheUser(dims, answered, centres, nucleusTexts);
      for (int k = 0; k < dims; ++k)
        if (codes[k] != kIndexAxis) codes[k] = answered[k];
      asked = true;
    }
  }

  // 10. An interrupted acquisition: only the completed elements.
  if (p.celem >= 2 && p.celem < rows) rows = p.celem;

  // 11. The direct dimension.
  fid->FTpref[dims] = 32;
  fid->frame[dims].pts = realOnly ? h.np : h.np / 2;

  // 12. Frames.
  const double frequency[3] = {p.sfrq, p.dfrq, p.dfrq2};
  const double widths[3] = {p.sw, p.sw1, p.sw2};
  const double references[3] = {p.rfp - p.rfl, p.rfp1 - p.rfl1, p.rfp2 - p.rfl2};  // Hz
  for (int k = 0; k < dims; ++k) {
    NMRFrame& f = fid->frame[dims - k];
    const bool index = (k == 1 && p.ni <= 1) || (k == 2 && p.ni2 <= 1) || codes[k] == kIndexAxis;
    if (index) {
      f.pts = static_cast<int32_t>(rows);
      f.range = f.MHz = static_cast<float>(rows);
      f.start = -static_cast<float>(rows);
      f.mass = 0;
      f.atom = f.lower = '.';
    } else {
      const int c = codes[k];
      f.MHz = static_cast<float>(frequency[c]);
      if (!(f.MHz > 0)) return nullptr;
      f.range = static_cast<float>(widths[k] / frequency[c]);
      f.start = static_cast<float>(references[k] / frequency[c]);
      if (asked) f.start = centres[k] != 0 ? centres[k] - f.range / 2 : 0.0f;
      if (inadequate) {
        f.start = -f.range / 2;
        f.atom = 'X';
        f.mass = 0;
        f.lower = 0;
      } else {
        f.mass = nuclei[c].mass;
        f.atom = nuclei[c].atom;
        f.lower = nuclei[c].lower;
      }
    }
    if (k == 0) {
      constexpr double kRadiansPerDegree = std::numbers::pi / 180;
      f.ph[0] = static_cast<float>((p.rp + p.lp) * kRadiansPerDegree);
      f.ph[1] = static_cast<float>(0 - p.lp * kRadiansPerDegree);  // 0 - x: no negative zero
      f.timeshift = static_cast<float>(0 - int64_t(p.lsfid));
    }
  }

  // 13. The indirect dimensions: their acquisition order and number of rows.
  if (dims >= 2) {
    const std::string array = UpToQuote(p.array);
    const bool phased = array.find("phase") != std::string::npos;
    fid->FTpref[1] = phased ? CodeOfCoefficients(UpToQuote(p.f1coef)) : 1;
    if (dims == 2) {
      fid->frame[1].pts = static_cast<int32_t>(rows);
    } else {
      const int64_t increments = int64_t(p.ni) * (phased ? 2 : 1);
      if (increments < 1 || increments > rows) return nullptr;
      fid->frame[2].pts = static_cast<int32_t>(increments);
      fid->frame[1].pts = static_cast<int32_t>(rows / increments);
      fid->FTpref[2] = 33;
      if (array.rfind("phase2,phase", 0) == 0) fid->FTpref[1] = 0x10;
      fid->flags |= kFIDRanceKay;
    }
  }

  // 14. Time or frequency domain.
  fid->tIndex = spectrum ? 0 : static_cast<int8_t>(dims);

  for (int d = 1; d <= dims; ++d)
    if (fid->frame[d].pts < 1 || !Finite(fid->frame[d])) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> VarianFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
