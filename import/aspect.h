// The Aspect importer's six-byte real number.
#pragma once

#include <cstdint>

// Six bytes b0..b5 of an Aspect real: an 11-bit two's-complement exponent in b3 and the top
// three bits of b4, a two's-complement mantissa in b0, b1, b2, the five low bits of b4 and b5 (37
// contiguous bits; bit 5 of b4 belongs to the exponent only). With
// the little-endian flag, b0 and b2 and b3 and b5 are exchanged first.
float AspectFloat(const uint8_t* b, bool little);
