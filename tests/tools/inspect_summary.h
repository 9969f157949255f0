// The stable plain-text summary vosk-inspect prints for a descriptor and its decoded spectrum.
#pragma once

#include <string>

#include "core/spectrum.h"
#include "import/fid.h"

std::string NucleusName(const NMRFrame& f);
std::string InspectSummary(const std::string& path, const FID& fid, const Spectrum& s);
// Writes the points as raw little-endian 32-bit floats: PREFIX.re and, with an imaginary part,
// PREFIX.im. False on a write failure.
bool DumpPoints(const Spectrum& s, const std::string& prefix);
