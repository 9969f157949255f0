/*
 * Rebuilds the descriptor of raw data from the dictionary in a saved document. RestoreFID handles
 * a null dictionary and running out of memory; Restore fills a fresh FID step by step and drops it
 * at the first required key that is missing or out of range, so the caller gets a finished
 * descriptor or none. ReadXFile skips FinishDescriptor for kFormatVosk, so defaults such as the
 * block size and one-point frames are set here. Label and flags must be in place before the test
 * that leads to ReadProcessedLayout.
 */
#include "import/restorefid.h"

#include <new>

#include "import/bruker.h"
#include "import/filepaths.h"

namespace {

// Flags are stored by presence: a key counts as set whatever its value, even false.
bool Present(const PValue& d, const char* key) { return d.find(key) != nullptr; }

// An integer key within [low, high]; none when missing, of another type or out of range.
std::optional<int64_t> Bounded(const PValue& d, const char* key, int64_t low, int64_t high) {
  auto v = d.integerFor(key);
  if (!v || *v < low || *v > high) return std::nullopt;
  return v;
}

// "type of numbers" by its first letter.
std::optional<uint8_t> NumberTypeFromLetter(char c) {
  switch (c) {
    case 'l': return kInt32;
    case 's': return kInt16;
    case 'f': return kFloat32;
    case '2': return kInt24;
    case 'd': return kFloat64;
    case 'A': return kJCAMPText;
    case 't': return kASCIIText;
    case 'X': return kXEasy16;
    default: return std::nullopt;
  }
}

// The data file beside the document: its stored name, or else the document's own base name
// with the stored extension (both renamed to a new common base name).
std::optional<std::string> FindDataFile(const std::string& documentPath, const std::string& stored) {
  std::string byName = WithLastComponent(documentPath, stored);
  if (IsFile(byName)) return byName;
  std::string base = LastComponent(documentPath);
  if (size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  size_t dot = stored.rfind('.');
  // With a document "new.vosk" and a stored "scan.fid" this gives "new.fid"; a stored name without
  // a dot gives plain "new".
  std::string renamed = dot == std::string::npos ? base : base + stored.substr(dot);
  std::string byDocument = WithLastComponent(documentPath, renamed);
  if (IsFile(byDocument)) return byDocument;
  return std::nullopt;
}

std::unique_ptr<FID> Restore(const PValue& d, const std::string& path) {
  auto fid = std::make_unique<FID>();
  fid->docName = LastComponent(path);
  if (!d.isDict()) return nullptr;

  auto blockSize = Bounded(d, "block size", 0, UINT32_MAX);
  const std::string* type = d.stringFor("type of numbers");
  if (!blockSize || !type || type->empty()) return nullptr;
  fid->blockSize = *blockSize == 0 ? 0x100000u : static_cast<uint32_t>(*blockSize);
  auto numberType = NumberTypeFromLetter((*type)[0]);
  if (!numberType) return nullptr;
  fid->numberType = *numberType;
  if (fid->numberType == kJCAMPText) {
    // The JCAMP-DX scale factors live in frame 3; the option bits in the block size.
    if (auto y = d.realFor("Y factor (real)")) fid->frame[3].range = static_cast<float>(*y);
    if (auto y = d.realFor("Y factor (imaginary)")) fid->frame[3].start = static_cast<float>(*y);
    // These bits replace the stored block size: "ntuples" with "Y data only" gives 1 + 4 = 5, so
    // it becomes 0x100005.
    uint32_t bits = (Present(d, "ntuples") ? 0x1 : 0) | (Present(d, "reverse order") ? 0x2 : 0) |
                    (Present(d, "Y data only") ? 0x4 : 0);
    fid->blockSize = 0x100000u + bits;
  }

  // The data file: a plain name in the document's folder.
  const std::string* raw = d.stringFor("raw data file");
  // A slash or a dot name would lead out of the document's folder or to a folder instead of a
  // file.
  if (!raw || raw->empty() || raw->find('/') != std::string::npos || *raw == "." || *raw == "..") return nullptr;
  auto data = FindDataFile(path, *raw);
  if (!data) return nullptr;
  fid->file = *data;

  auto header = Bounded(d, "header size", 0, UINT32_MAX);
  auto blockHeader = Bounded(d, "block header", 0, UINT32_MAX);
  const PValue* coordinates = d.find("NMR coordinates");
  if (!header || !blockHeader || !coordinates || !coordinates->isArray()) return nullptr;
  fid->header = static_cast<uint32_t>(*header);
  fid->blockHeader = static_cast<uint32_t>(*blockHeader);
  // Entries name their own frame, so their order in the array does not matter, and a frame without
  // an entry keeps its defaults.
  for (const PValue& entry : coordinates->elements()) {
    auto index = Bounded(entry, "f-index", 0, 3);
    // The range admits a byte written signed or unsigned: 200 and -56 both end up as -56 in
    // FTpref.
    auto preference = Bounded(entry, "FT preferences", INT8_MIN, UINT8_MAX);
    if (!index || !preference) return nullptr;
    if (!FrameFromProperty(fid->frame[*index], entry)) return nullptr;
    fid->FTpref[*index] = static_cast<int8_t>(*preference);
  }
  // Optional: a missing key or one that is no array is passed over, but a bad value among the
  // first three elements fails the restore.
  if (const PValue* phaseable = d.find("phaseable dimensions"); phaseable && phaseable->isArray()) {
    int n = 0;
    for (size_t i = 0; i < 3 && i < phaseable->size(); ++i) {
      int64_t v = 0;
      if (!phaseable->at(i).getInteger(v) || v < 0 || v > 3) return nullptr;
      fid->phaseable[i] = static_cast<int8_t>(v);
      if (v != 0) ++n;
    }
    // n counts the non-zero entries: two of them give frame 0 2 points and three give it 4,
    // replacing what its coordinates held.
    if (n >= 2) fid->frame[0].pts = 1 << (n - 1);
  }
  for (NMRFrame& frame : fid->frame)
    if (frame.pts == 0) frame.pts = 1;
  const std::string* provenance = d.stringFor("provenance");
  fid->label = provenance ? *provenance : "Vosk";

  uint32_t& flags = fid->flags;
  if (Present(d, "little endian")) flags |= kFIDLittleEndian;
  // These three layouts exclude one another and are tested in this order; a sub-key such as
  // "NMRPipe complex data" counts only under its parent.
  if (Present(d, "interleaved")) {
    flags |= kFIDInterleaved;
    if (Present(d, "NMRPipe complex data")) flags |= kFIDPipeComplex;
  } else if (Present(d, "real only")) {
    flags |= kFIDRealOnly;
    if (Present(d, "DOSY representation")) flags |= kFIDDOSY;
  } else if (Present(d, "complex conjugate")) {
    flags |= kFIDComplexConjugate;
  }
  if (Present(d, "magnitude")) flags |= kFIDMagnitude;
  if (Present(d, "Varian binary")) {
    flags |= kFIDVarianBinary;
    if (Present(d, "Rance-Kay pre-processing")) flags |= kFIDRanceKay;
  }
  if (Present(d, "loose native file")) flags |= kFIDLooseNativeFile;
  if (Present(d, "block matrix")) flags |= kFIDBlockMatrix;
  if (Present(d, "Jeol Delta 2-D ph-sens.")) flags |= kFIDJeolPhaseSensitive2D;
  if (Present(d, "VAX floats")) flags |= kFIDVaxFloats;

  // Read here but checked after the Bruker test, which needs it: an empty optional does not equal
  // 0, so a missing key skips the layout call and then fails the restore.
  auto tIndex = Bounded(d, "highest t-index", 0, 3);
  // Processed Bruker data keep their storage in the processing parameters beside them.
  if (fid->label == "Bruker" && (flags & kFIDRealOnly) && tIndex == 0) ReadProcessedLayout(*fid);
  auto x = Bounded(d, "x index", 0, 3);
  if (!tIndex || !x) return nullptr;
  fid->tIndex = static_cast<int8_t>(*tIndex);
  fid->Xindex = static_cast<int8_t>(*x);
  // The Y and Z indices may be absent, but a key that is present with a bad value fails the
  // restore.
  if (d.find("y index")) {
    auto y = Bounded(d, "y index", 0, 3);
    if (!y) return nullptr;
    fid->Yindex = static_cast<int8_t>(*y);
  }
  if (d.find("z index")) {
    auto z = Bounded(d, "z index", 0, 3);
    if (!z) return nullptr;
    fid->Zindex = static_cast<int8_t>(*z);
  }
  return fid;
}

}  // namespace

std::unique_ptr<FID> RestoreFID(const PValue* dictionary, const std::string& path) {
  try {
    if (!dictionary) {
      auto fid = std::make_unique<FID>();
      fid->docName = LastComponent(path);
      return fid;
    }
    return Restore(*dictionary, path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
