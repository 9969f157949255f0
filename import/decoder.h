// The point decoder: loads the stored points a raw-data descriptor names into a spectrum,
// converting every sample format to 32-bit floats, separating real and imaginary parts and
// undoing the vendor orderings. Runs at document creation and at every reload.
#pragma once

#include <cstdint>
#include <vector>

#include "core/spectrum.h"
#include "import/fid.h"

// 0 on success, -108 when memory is short, otherwise a file-system or loader error (after the
// alert "Failed to Read the file" / "Error found while trying to read the data-points"). The
// spectrum must be fresh; on failure the caller disposes what it holds.
int ReadFID(FID& fid, Spectrum& spectrum);

// The sample conversions and reorderings, exposed for the importers and their tests.
void Extend24Bits(float* dest, const uint8_t* raw, int64_t count, bool littleEndian);
void DecodeXEasy16(float* dest, const uint8_t* raw, int64_t count);
void ConvertFromVax(float* values, int64_t count);
float MeasureTimeShift(const float* data, int64_t size, int64_t start);
void UnShufflePipe(float* data, float* imaginary, int64_t rowLength, int64_t n);
void UnShuffleCube(float* part, const NMRFrame frames[4], bool pairedRows);
// Sub-matrices back into rows: n holds the points along X, Y and Z (fastest first), tile the
// sub-matrix edges (0: the whole axis). The file holds the sub-matrices with X fastest, then Y,
// then Z, each stored X fastest. False, data unchanged, when the edges do not divide the axes.
bool UntileSubMatrices(std::vector<float>& data, const int64_t n[3], const int64_t tile[3]);
void RanceShuffle(float* real, float* imaginary, const NMRFrame frames[4]);
