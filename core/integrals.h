// Integral regions: the document keeps the limits (sorted with CompareRegions), never the values,
// which are computed from the spectrum on demand: the plain sum over the region's points, minus,
// in 1D, the straight line through the averaged end points when the region asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/integralregion.h"
#include "core/spectrum.h"
#include "platform/plist.h"

using IntegralList = std::vector<IntegralRegion>;

inline constexpr const char* kRegionsFlavour = "net.vosk.regions";

// The integral of a region over the spectrum: 1D on the display buffer, 2D and 3D on Rdata (a 2D
// region of a 3D spectrum on the plane that holds the middle of its Z limits).
double CalculateIntegral(Spectrum& s, const IntegralRegion& region);
// The sum of CalculateIntegral over the list.
double AllIntegrals(Spectrum& s, const IntegralList& regions);

// 1D regions from the runs of a signal mask (one byte per point, 1 = signal), in the order of the
// mask (descending ppm), keeping those whose integral is at least the largest one / ratio; writes
// largest integral / ratio to largest.
IntegralList IntegralsFromMap(Spectrum& s, std::vector<uint8_t> mask, double& largest, double ratio);

// The region of the signal around a clicked point (its ppm in region.xHigh, and region.yHigh in
// 2D): 1 with the region's X (and Y) limits filled, or 0 with the region unchanged.
int LocateIntegral(Spectrum& s, IntegralRegion& region, double threshold);
// 1D search of LocateIntegral: from the clicked index in from, the lowest points to its left and
// right before the values fall below threshold; 1 with from and to set to the ends, else 0.
int FindInterval(const float* values, int32_t n, int32_t& from, int32_t& to, double threshold);
// 2D search of LocateIntegral on one plane of rows x columns values. box holds the clicked column
// and row in [0] and [1] on entry, and the first column, first row, last column and last row of
// the signal's box on success (1); 0 when the clicked point is weaker than threshold.
int FindRect(const float* plane, int32_t rows, int32_t columns, int32_t box[4], double threshold);

// The document's sorted list: regions by X low, then Y low, X high and Y high, ascending.
int CompareRegions(const IntegralRegion& a, const IntegralRegion& b);
// Inserts the region at its sorted place (after equal ones) and returns its index.
int InsertIntegral(IntegralList& list, const IntegralRegion& region);
// The index of the region that contains the point (x, y ppm; y 10000 for a 1D point), or -1.
int FindIntegral(const IntegralList& list, double x, double y);

// The saved form: "integrals (1D)", "integrals (2D)", "integrals (3D)", each the concatenation of
// the regions' limits (and, in 1D, the end-point count). A key is written only when it has regions.
void StoreIntegrals(const IntegralList& regions, PValue& dictionary);
// Adds the regions of each key present, each at its sorted place; with a spectrum only the regions
// that lie inside it. Regions cut short or holding a value that is not a finite number are skipped.
void RestoreIntegrals(const PValue& dictionary, IntegralList& regions, const Spectrum* s);
// One such array: 2 x dimensionality values per region and, in 1D, the end-point count.
PValue IntegralsToProperty(const IntegralList& regions, int dimensionality);
// Reads one such array of regions of the given dimensionality (1, 2 or 3).
void IntegralsFromProperty(IntegralList& regions, const PValue& array, const Spectrum* s, int dimensionality);

// The integral table on the clipboard, with the regions listed in the flavour "net.vosk.regions"
// of the same item, then the sound "Ping". spectra[0] is the document's own spectrum; names and
// amplifications go with the spectra (several spectra: one column each); factor is the page's
// normalisation; ranges lists 1D regions by their limits instead of their centres (the user's
// integral-list choice). Returns the clipboard status, or -108 when memory is short.
int CopyIntList(const std::vector<Spectrum*>& spectra, const IntegralList& regions,
                const std::vector<std::string>& names, const std::vector<double>& amplifications, double factor,
                bool ranges);
