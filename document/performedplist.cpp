// The performed-processing word in saved documents.
#include <cstdint>

#include "document/nmrdocument.h"
#include "document/saveddocument.h"

namespace {

// Per-dimension operations: arrays of dimension numbers.
struct DimensionKey {
  const char* key;
  uint32_t bit;  // at dimension 0; shifted by 8 d
};
// The shift gives each dimension its own byte: "FFT" at dimension 2 is 1 << 16, or 0x10000.
constexpr DimensionKey kDimensionKeys[] = {{"FFT", 1}, {"high-pass filter", 2}, {"stand-alone LP", 4}};

// Operations on the transformed data, read by presence.
struct PresenceKey {
  const char* key;
  uint32_t bit;
};
constexpr PresenceKey kPresenceKeys[] = {
    {"autophase", kPerformedAutophase},      {"baseplane correction", kPerformedBaseplane},
    {"t-1 noise removal", kPerformedT1NoiseRemoval}, {"symmetrization", kPerformedSymmetrization},
    {"tilting", kPerformedTilting},          {"J-resolved symm.", kPerformedJResolvedSymmetrization},
    {"binning", kPerformedBinning}};
// Of these only the first present counts.
constexpr PresenceKey kExclusiveKeys[] = {{"mono-exponential fit", kPerformedMonoExponentialFit},
                                          {"QR-DOSY", kPerformedQRDosy},
                                          {"covariance", kPerformedCovariance},
                                          {"indirect covariance", kPerformedIndirectCovariance}};

}  // namespace

// An absent key is valid and adds nothing. Bits are collected in add first, so one bad element
// leaves word unchanged; repeated dimensions do no harm. For "FFT", the array 1, 2 adds 0x10100.
bool ArrayPlan(const PValue& dictionary, const char* key, uint32_t& word, uint32_t bit) {
  const PValue* array = dictionary.find(key);
  if (!array) return true;
  if (!array->isArray()) return false;
  uint32_t add = 0;
  for (const PValue& v : array->elements()) {
    int64_t d = 0;
    // The range also bounds the shift at 24, which keeps the table's bits inside the 32-bit word.
    if (!v.isNumber() || !v.getInteger(d) || d < 1 || d > 3) return false;
    add |= bit << (8 * d);
  }
  word |= add;
  return true;
}

// Operations that were not performed leave no key at all, since the reader takes the mere presence
// of most keys as a yes.
PValue PerformedToProperty(uint32_t word) {
  PValue d = PValue::Dict();
  for (const DimensionKey& k : kDimensionKeys) {
    PValue dims = PValue::Array();
    for (int dim = 1; dim <= 3; ++dim)
      if (word & (k.bit << (8 * dim))) dims.append(PValue::Integer(dim));
    if (dims.size() > 0) d.set(k.key, std::move(dims));
  }
  for (const PresenceKey& k : kPresenceKeys)
    if (word & k.bit) d.set(k.key, PValue::Boolean(true));
  for (const PresenceKey& k : kExclusiveKeys)
    if (word & k.bit) d.set(k.key, PValue::Boolean(true));
  return d;
}

// Fails for anything but a dictionary and for a malformed dimension array; an empty dictionary
// gives 0.
std::optional<uint32_t> PerformedFromProperty(const PValue& dictionary) {
  if (!dictionary.isDict()) return std::nullopt;
  uint32_t word = 0;
  for (const DimensionKey& k : kDimensionKeys)
    if (!ArrayPlan(dictionary, k.key, word, k.bit)) return std::nullopt;
  // The value is not looked at, so a key stored as false also sets its bit.
  for (const PresenceKey& k : kPresenceKeys)
    if (dictionary.find(k.key)) word |= k.bit;
  // Table order decides, not the order in the dictionary: with both "covariance" and "QR-DOSY"
  // present, only the QR-DOSY bit is set.
  for (const PresenceKey& k : kExclusiveKeys)
    if (dictionary.find(k.key)) {
      word |= k.bit;
      break;
    }
  return word;
}
