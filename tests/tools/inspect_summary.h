// The stable plain-text summary vosk-inspect prints for a descriptor and its decoded spectrum.
#pragma once

#include <string>

#include "core/spectrum.h"
#include "import/fid.h"

struct NMRdocument;

std::string NucleusName(const NMRFrame& f);
std::string InspectSummary(const std::string& path, const FID& fid, const Spectrum& s);
// Writes the points as raw little-endian 32-bit floats: PREFIX.re and, with an imaginary part,
// PREFIX.im. False on a write failure.
bool DumpPoints(const Spectrum& s, const std::string& prefix);
// The processed spectrum of a document opened from the descriptor: the size of each axis, the
// level, the performed-processing word, the largest point with its ppm on each axis and, in 1D,
// the ppm of the ten tallest peaks.
std::string ProcessedSummary(const NMRdocument& doc);
// What a saved document gave the document: plan steps, integrals, peaks, pages, notes, guests,
// axis order and texts.
std::string RestoredSummary(const NMRdocument& doc);
