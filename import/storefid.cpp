/*
 * Turns a FID descriptor into a dictionary of named values, leaving the descriptor unchanged.
 * StoreFID first looks up the word for the sample format and returns an empty PValue when there is
 * none or when no data file is named. It then writes the storage fields, the four frames through
 * FrameToProperty, and the flags through one table of bits and keys. Floats pass through Real, so
 * an infinity or NaN is stored as 0.
 */
#include <cmath>

#include "import/filepaths.h"
#include "import/restorefid.h"

namespace {

// A float field as a real; a value that is not a number would make the file unreadable.
PValue Real(double v) { return PValue::Real(std::isfinite(v) ? v : 0.0); }

// The word written for each sample format: only its first letter is read back.
const char* NumberTypeWord(uint8_t type) {
  switch (type) {
    case kInt32: return "long integers";
    case kInt16: return "short integers";
    case kFloat32: return "floats";
    case kInt24: return "24-bit integers";
    case kFloat64: return "doubles";
    case kJCAMPText: return "ASCII JCAMP-DX";
    case kASCIIText: return "text columns";
    case kXEasy16: return "XEASY compressed";
    default: return nullptr;
  }
}

// The element letters of a frame, or "" for a frame without a nucleus.
std::string AtomText(const NMRFrame& f) {
  // Accepts printable ASCII above the space, not just letters, so the two '.' marks of an index
  // axis come out as "..", while an atom of 0 gives "".
  auto letter = [](uint8_t c) { return c > 0x20 && c < 0x7F; };
  std::string atom;
  if (!letter(f.atom)) return atom;
  atom += static_cast<char>(f.atom);
  if (letter(f.lower)) atom += static_cast<char>(f.lower);
  return atom;
}

struct FlagKey {
  uint32_t bit;
  const char* key;
};
// A set bit becomes a true entry and a clear bit writes no key; a bit without a row here leaves no
// trace in the dictionary.
constexpr FlagKey kFlagKeys[] = {
    {kFIDLittleEndian, "little endian"},
    {kFIDInterleaved, "interleaved"},
    {kFIDPipeComplex, "NMRPipe complex data"},
    {kFIDRealOnly, "real only"},
    {kFIDDOSY, "DOSY representation"},
    {kFIDComplexConjugate, "complex conjugate"},
    {kFIDMagnitude, "magnitude"},
    {kFIDVarianBinary, "Varian binary"},
    {kFIDRanceKay, "Rance-Kay pre-processing"},
    {kFIDLooseNativeFile, "loose native file"},
    {kFIDBlockMatrix, "block matrix"},
    {kFIDJeolPhaseSensitive2D, "Jeol Delta 2-D ph-sens."},
    {kFIDVaxFloats, "VAX floats"},
};

}  // namespace

PValue FrameToProperty(const NMRFrame& f) {
  PValue d = PValue::Dict();
  d.set("carrier (MHz)", Real(f.MHz));
  d.set("no. of points", PValue::Integer(f.pts));
  d.set("spectral width (ppm)", Real(f.range));
  d.set("lowest ppm value", Real(f.start));
  PValue phase = PValue::Array();
  phase.append(Real(f.ph[0]));
  phase.append(Real(f.ph[1]));
  d.set("phase correction", std::move(phase));
  d.set("time shift (pts)", Real(f.timeshift));
  d.set("isotope", PValue::Integer(f.mass));
  d.set("atom", PValue::String(AtomText(f)));
  return d;
}

PValue StoreFID(const FID& fid) {
  const char* type = NumberTypeWord(fid.numberType);
  // This test comes before anything is built, so a caller gets either a complete dictionary or an
  // empty value, not a partial one.
  if (!type || fid.file.empty()) return PValue();
  PValue d = PValue::Dict();
  d.set("block size", PValue::Integer(fid.blockSize));
  d.set("type of numbers", PValue::String(type));
  if (fid.numberType == kJCAMPText) {
    // The scale factors live in frame 3, the option bits in the block size.
    d.set("Y factor (real)", Real(fid.frame[3].range));
    d.set("Y factor (imaginary)", Real(fid.frame[3].start));
    // Like the flags further down, these are written only when set: block size 5 gives "ntuples"
    // and "Y data only" but no "reverse order".
    if (fid.blockSize & 0x1) d.set("ntuples", PValue::Boolean(true));
    if (fid.blockSize & 0x2) d.set("reverse order", PValue::Boolean(true));
    if (fid.blockSize & 0x4) d.set("Y data only", PValue::Boolean(true));
  }
  // The name goes in without its folder, so the dictionary alone does not locate the data file.
  d.set("raw data file", PValue::String(LastComponent(fid.file)));
  d.set("header size", PValue::Integer(fid.header));
  d.set("block header", PValue::Integer(fid.blockHeader));
  PValue coordinates = PValue::Array();
  // Unused frames are written too, which keeps each array position equal to its f-index, frame 0
  // included.
  for (int f = 0; f <= 3; ++f) {
    PValue frame = PValue::Dict();
    frame.set("f-index", PValue::Integer(f));
    frame.set("FT preferences", PValue::Integer(fid.FTpref[f]));
    // The named local keeps the dictionary alive while the loop walks its items.
    const PValue keys = FrameToProperty(fid.frame[f]);
    for (const auto& [key, value] : keys.items()) frame.set(key, value);
    coordinates.append(std::move(frame));
  }
  d.set("NMR coordinates", std::move(coordinates));
  PValue phaseable = PValue::Array();
  for (int i = 0; i < 3; ++i) phaseable.append(PValue::Integer(fid.phaseable[i]));
  d.set("phaseable dimensions", std::move(phaseable));
  d.set("provenance", PValue::String(fid.label.empty() ? "Vosk" : fid.label));
  for (const FlagKey& f : kFlagKeys)
    if (fid.flags & f.bit) d.set(f.key, PValue::Boolean(true));
  d.set("highest t-index", PValue::Integer(fid.tIndex));
  d.set("x index", PValue::Integer(fid.Xindex));
  d.set("y index", PValue::Integer(fid.Yindex));
  d.set("z index", PValue::Integer(fid.Zindex));
  return d;
}
