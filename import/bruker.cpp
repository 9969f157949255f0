// The Bruker importer: an experiment folder with "fid" or "ser", the acquisition parameters
// "acqus", "acqu2s", "acqu3s" and optionally the processed data below "pdata/1/"; or a Win-NMR
// data set whose files share one base name and differ by extension.
#include <cmath>
#include <cstring>
#include <new>

#include "core/preferences.h"
#include "import/bruker.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "platform/numtext.h"
#include "platform/services.h"

namespace {

constexpr uint32_t kRowAlignment = 1024;  // bytes: every row of a multi-dimensional FID

// Copies "<text>" without its angle brackets (up to ">" or the end) into a C string.
template <size_t N>
void CopyBracketed(const std::string& text, char (&out)[N]) {
  size_t i = !text.empty() && text[0] == '<' ? 1 : 0;
  size_t n = 0;
  while (i < text.size() && text[i] != '>' && n + 1 < N) out[n++] = text[i++];
  out[n] = 0;
}

// Acquisition mode from the pulse-program name when FnMODE is 0 (older data sets): the two
// characters before the first "." (or its last two characters).
int ModeFromPulseProgram(const char* pulseProgram) {
  std::string pp = pulseProgram;
  size_t dot = pp.find('.');
  std::string end = dot != std::string::npos ? (dot >= 2 ? pp.substr(dot - 2, 2) : std::string())
                                             : (pp.size() >= 2 ? pp.substr(pp.size() - 2) : std::string());
  if (end == "tp") return 3;
  if (end == "sh") return 4;
  if (end == "st") return 5;
  if (end == "gs") return 6;
  return 1;
}

// An integer after a key anywhere in the text.
bool FindInt(std::string_view text, std::string_view key, int& out) {
  size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  int64_t v = 0;
  std::string_view value = text.substr(at + key.size(), 32);
  size_t eol = value.find_first_of("\r\n");
  if (eol != std::string_view::npos) value = value.substr(0, eol);
  if (ParseIntegerPrefix(value, v) == 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Sample type and byte order stated by the parameters: DTYPA/DTYPP 0 is 32-bit integers, 2 is
// 64-bit floats; BYTORDA/BYTORDP 0 is little-endian, 1 big-endian.
void ApplyStatedFormat(FID& fid, int type, int byteOrder) {
  if (type == 0) fid.numberType = kInt32;
  if (type == 2) fid.numberType = kFloat64;
  if (byteOrder == 0) fid.flags |= kFIDLittleEndian | kFIDByteOrderKnown;
  if (byteOrder == 1) fid.flags = (fid.flags & ~kFIDLittleEndian) | kFIDByteOrderKnown;
}

// The text of a companion file; none when it is missing or no regular file.
std::optional<std::string> ReadText(const std::string& path) {
  return IsFile(path) ? HugeString(path) : std::nullopt;
}

int BytesPerValue(const FID& fid) { return fid.numberType == kFloat64 ? 8 : 4; }

// acqus, when given, is the text of the direct dimension's parameter file, used in place of the
// folder's "acqus" (a parameter set rewritten in memory from another format).
std::unique_ptr<FID> Import(const std::string& path, int bruker, const std::string* acqus) {
  // Companion files: the last component of the path (Win-NMR: its extension) is replaced.
  auto companion = [&](const std::string& name) -> std::string {
    if (bruker) return WithLastComponent(path, name);
    return WithExtension(path, name).value_or(std::string());
  };
  if (!bruker && !ExtensionOf(LastComponent(path))) return nullptr;

  // 1. The data file decides the number of dimensions.
  int dims = 0;
  bool processedOnly = false;
  std::string data;
  if (IsFile(data = companion("ser"))) {
    dims = bruker ? 3 : 2;
  } else if (IsFile(data = companion("fid"))) {
    dims = 1;
  } else if (bruker) {
    // No FID: a data set kept as processed data only opens as such.
    if (IsFile(companion("pdata/1/3rrr")) && IsFile(companion("acqu3s"))) dims = 3;
    else if (IsFile(companion("pdata/1/2rr")) && IsFile(companion("acqu2s"))) dims = 2;
    else if (IsFile(companion("pdata/1/1r"))) dims = 1;
    if (dims == 0) return nullptr;
    processedOnly = true;
  } else {
    return nullptr;
  }

  // 2. A zeroed descriptor.
  auto fid = std::make_unique<FID>();
  fid->file = data;
  fid->version = 141;
  fid->numberType = bruker ? kInt32 : kFloat32;

  // 3. A "ser" without "acqu3s" is a 2D or an arrayed series of 1D spectra.
  bool arrayed = false;
  if (bruker && dims == 3 && !processedOnly && !IsFile(companion("acqu3s"))) dims = 2;
  if (bruker && dims == 2) {
    if (auto pp = ReadText(companion("pulseprogram"))) arrayed = IsArrayedSeries(*pp);
  }

  // 4. Processed data ("1r", "2rr", "3rrr") when asked for, or when they are all there is.
  bool processed = false;
  if (bruker && (processedOnly || (global && global->has(kPrefReadProcessedData)))) {
    std::string name = "pdata/1/" + std::to_string(dims) + std::string(static_cast<size_t>(dims), 'r');
    if (IsFile(companion(name))) {
      fid->file = companion(name);
      fid->flags |= kFIDRealOnly;
      processed = true;
    }
  }
  if (processedOnly && !processed) return nullptr;
  fid->tIndex = static_cast<int8_t>(processed ? 0 : dims);
  const std::optional<uint64_t> dataSize = FileSize(fid->file);
  if (!dataSize) return nullptr;

  // The processing parameters also state the sample type and byte order of processed data.
  std::optional<std::string> procs = ReadText(bruker ? companion("pdata/1/procs") : companion("fqs"));

  // 5. One acquisition parameter file per dimension, direct dimension first.
  static const char* const kBrukerFiles[3] = {"acqus", "acqu2s", "acqu3s"};
  static const char* const kWin2DFiles[2] = {"fa2", "fa1"};
  int32_t cap = 0;  // points a 1D data file can hold, when TD was missing
  // The processing parameters of each dimension (direct first; an arrayed series' index axis has
  // none), read once: their spectral reference places the axes, later their phases or strip.
  std::optional<std::string> processing[3];
  if (bruker && !arrayed)
    for (int k = 1; k < dims; ++k) processing[k] = ReadText(companion("pdata/1/proc" + std::to_string(k + 1) + "s"));
  double acquisitionMHz[4] = {0, 0, 0, 0};  // SFO1 of each frame's acquisition file
  for (int k = 0; k < dims; ++k) {
    const int f = dims - k;
    const bool first = k == 0;
    std::string parameterFile = bruker ? companion(kBrukerFiles[k]) : companion(dims == 1 ? "aqs" : kWin2DFiles[k]);
    const bool given = first && acqus;
    if (!given && !IsFile(parameterFile)) return nullptr;
    NMRFrame& frame = fid->frame[f];
    std::optional<std::string> text = given ? std::optional<std::string>(*acqus) : ReadText(parameterFile);
    BrukerParameters p;
    if (text) {
      p = ScanAcquisitionParameters(*text, first);
      if (p.SFO1 > 0) frame.MHz = FiniteFrameValue(p.SFO1);
      acquisitionMHz[f] = frame.MHz;
      frame.range = FiniteFrameValue(p.SW);
      if (first && bruker) {
        if (processed) {
          int type = -1, order = -1;
          if (procs) {
            FindInt(*procs, "##$DTYPP=", type);
            FindInt(*procs, "##$BYTORDP=", order);
          }
          ApplyStatedFormat(*fid, type, order);
        } else {
          ApplyStatedFormat(*fid, p.DTYPA, p.BYTORDA);
        }
      }
    }
    if (text && p.complete) {
      // a. (the scan looked for "##$TD=" anywhere when it was out of order)
      // b. The carrier: the lowest ppm of the axis.
      double start = p.O1 != 0 && p.SFO1 > 0 ? p.O1 / p.SFO1 - p.SW / 2 : 0;
      bool fromCarrier = start != 0;
      std::string nucleus = p.NUC1 == "<off>" ? p.NUCLEUS : p.NUC1;
      // c. Acquisition details from the direct dimension; INADEQUATE indirect dimensions.
      if (first) {
        fid->details = std::make_unique<AcquisitionDetails>();
        CopyBracketed(p.SOLVENT, fid->details->solvent);
        CopyBracketed(p.PULPROG, fid->details->pulseProgram);
        fid->details->temperature = FiniteFrameValue(p.TE);
      } else if (fid->details && std::strncmp(fid->details->pulseProgram, "inad", 4) == 0) {
        nucleus = "<X>";
        start = -p.SW / 2;
        fromCarrier = false;
        if (f == 1) frame.MHz = 2 * acquisitionMHz[2];
      }
      frame.start = FiniteFrameValue(start);
      // The carrier and width in ppm of the spectral reference the user set (SR = SF - BF1), or
      // of the base frequency without one, as the vendor's processed axis has them.
      if (fromCarrier) {
        const std::optional<std::string>& processingText = first ? procs : processing[k];
        PlaceOnReference(p, BaseFrequency(*text), processingText ? SpectralReference(*processingText) : 0, frame);
      }
      // d. The nucleus.
      ParseNucleus(nucleus, frame);
      // e. The digital-filter delay.
      frame.timeshift = FiniteFrameValue(0.0 - DigitalFilterDelay(p.DSPFVS, p.DECIM, p.GRPDLY));  // no delay: +0
    }
    // f. Acquisition mode (direct) or quadrature scheme (indirect).
    if (text && first) {
      fid->FTpref[f] = static_cast<int8_t>(p.AQ_mod & 0x3F);
    } else if (text) {
      int mode = p.FnMODE;
      if (mode == 0 && fid->details) mode = ModeFromPulseProgram(fid->details->pulseProgram);
      fid->FTpref[f] = static_cast<int8_t>(mode);
    }
    // g. Points: complex pairs in the direct dimension, rows in the others.
    if (first) {
      frame.pts = p.TD / 2;
      if (dims > 1 && frame.pts > 0) fid->blockSize = static_cast<uint32_t>(frame.pts) * 2u * BytesPerValue(*fid);
    } else {
      frame.pts = p.TD;
    }
    // h. An indirect dimension without carrier takes the one of the same nucleus.
    if (!first && frame.start == 0) {
      if (f + 1 <= 3 && fid->frame[f + 1].mass == frame.mass) frame.start = fid->frame[f + 1].start;
      else if (dims == 3 && f == 1 && fid->frame[3].mass == frame.mass) frame.start = fid->frame[3].start;
    }
    // i. No number of points.
    if (frame.pts <= 0) {
      if (dims > 1) return nullptr;
      uint64_t perPoint = processed ? BytesPerValue(*fid) : 2u * BytesPerValue(*fid);
      cap = static_cast<int32_t>(std::min<uint64_t>(*dataSize / perPoint, INT32_MAX));
      frame.pts = cap;
      if (frame.pts <= 0) return nullptr;
    }
  }

  // 6. The title.
  if (bruker) {
    if (auto title = ReadText(companion("pdata/1/title"))) {
      fid->extra = std::move(*title);
      fid->flags |= kFIDHasTitle | kFIDOldExtrasWaiting;
    }
  }

  // 7. An arrayed series: frame 1 is an index axis.
  if (arrayed) {
    NMRFrame& f1 = fid->frame[1];
    f1.range = static_cast<float>(f1.pts);
    f1.MHz = static_cast<float>(f1.pts);
    f1.start = -static_cast<float>(f1.pts);
    f1.mass = 0;
    f1.atom = f1.lower = '.';
  }

  // 8. Win-NMR data are little-endian.
  if (!bruker) fid->flags |= kFIDLittleEndian;

  // 9. Processing parameters of the direct dimension.
  NMRFrame& direct = fid->frame[dims];
  if (procs) {
    size_t at = procs->find("##$OFFSET=");
    if (at != std::string::npos) {
      std::string_view after = std::string_view(*procs).substr(at + 10);
      if (processed) {
        Stripe(after, direct);
        int32_t most = static_cast<int32_t>(std::min<uint64_t>(*dataSize / BytesPerValue(*fid), INT32_MAX));
        if (cap > 0) most = std::min(most, cap);
        if (direct.pts > most) direct.pts = most;
        if (direct.pts > 0) fid->blockSize = static_cast<uint32_t>(direct.pts) * BytesPerValue(*fid);
      } else if (dims > 1) {
        ExtractPhase(after, direct);
      }
      double offset = 0;
      if (direct.start == 0 && ParseDoublePrefix(after.substr(0, 32), offset) > 0 && std::isfinite(offset))
        direct.start = FiniteFrameValue(offset - direct.range);
    }
  }

  // 10. Processing parameters of the indirect dimensions.
  if (bruker && !arrayed) {
    for (int j = 2; j <= dims; ++j) {
      const std::optional<std::string>& text = processing[j - 1];
      if (!text) continue;
      NMRFrame& frame = fid->frame[dims - j + 1];
      if (processed) Stripe(*text, frame);
      else ExtractPhase(*text, frame);
    }
  }

  // Processed data: sub-matrices and the intensity scale.
  if (processed) ReadProcessedLayout(*fid);

  // 11. Rows of a raw multi-dimensional FID are padded to a multiple of 1024 bytes; an
  // interrupted 2D acquisition holds fewer rows than the parameters say.
  uint64_t rowBytes = 0, rowStride = 0;
  if (dims > 1 && !processed) {
    rowBytes = fid->blockSize;
    rowStride = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    fid->blockHeader = static_cast<uint32_t>(rowStride - rowBytes);
    if (dims == 2 && rowStride > 0) {
      uint64_t rows = *dataSize / rowStride;
      if (rows < static_cast<uint64_t>(fid->frame[1].pts)) fid->frame[1].pts = static_cast<int32_t>(rows);
    }
  }

  // No infinity or NaN from garbage parameters reaches the frames.
  for (NMRFrame& frame : fid->frame)
    for (float* v : {&frame.range, &frame.start, &frame.MHz, &frame.ph[0], &frame.ph[1], &frame.timeshift})
      *v = FiniteFrameValue(*v);

  // The data file must hold what the frames promise: a shorter file is not this data set.
  // A direct dimension of a single point is no spectrum (no axis could be made of it).
  uint64_t needed = 0;
  if (direct.pts < 2) return nullptr;
  for (int f = 1; f <= dims; ++f)
    if (fid->frame[f].pts <= 0) return nullptr;
  if (rowStride > 0) {
    uint64_t rows = 1;
    for (int f = 1; f < dims; ++f) {
      rows *= static_cast<uint64_t>(fid->frame[f].pts);
      if (rows > *dataSize) return nullptr;
    }
    needed = rows * rowStride - fid->blockHeader;
  } else {
    needed = static_cast<uint64_t>(BytesPerValue(*fid)) * (processed ? 1 : 2);
    for (int f = 1; f <= dims; ++f) {
      needed *= static_cast<uint64_t>(fid->frame[f].pts);
      if (needed > *dataSize) return nullptr;
    }
  }
  if (needed > *dataSize) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> BrukerFile(const std::string& path, int bruker) {
  try {
    return Import(path, bruker, nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<FID> BrukerFileWithParameters(const std::string& path, const std::string& acqus) {
  try {
    return Import(path, 1, &acqus);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
