// Automatic phase correction: finds the zero- and first-order phase that puts the signals of a
// transformed spectrum in absorption and adds it to the dimension's phase (SetSpectrumPhase,
// mode 1). Three entry points: a 1D spectrum with one of three criteria, every phaseable
// dimension of a 2D matrix, and the zero-order phases of one selected 2D cross peak. Each
// minimises its criterion with the same three-vertex downhill simplex, started and restarted
// from fixed vertices.
//
// Phases are in radians; a first-order phase is the total change across the dimension, referred
// to index 0 (the highest ppm), as in NMRFrame::ph.
#pragma once

#include <cstdint>
#include <vector>

struct Spectrum;

struct PhasePair {
  double zero = 0;   // zero-order phase, radians
  double first = 0;  // first-order phase across the dimension, radians
};

// 1D correction along Xindex. peaks[0] = count, then count data indexes: count > 0 selects the
// symmetry criterion on those peaks, 0 the lowest-point criterion, a negative count the
// straightness of the baseline. The listed indexes are overwritten: 0 for a peak that was
// dropped, else its re-centred index. Returns the result of SetSpectrumPhase (1 when the data
// were rotated), or -108 when memory is short.
int AutophaseSpectrum(Spectrum& spectrum, std::vector<int32_t>& peaks);

// The 1D search on n complex points: the phase that, added to the data, brings them into
// absorption. ok is cleared when memory is short (the result is then 0, 0).
PhasePair Autophase(int64_t n, const float* R, const float* I, std::vector<int32_t>& peaks, bool* ok = nullptr);

// Every phaseable dimension (X, then Y) of the first Nx x Ny values of a 2D matrix. Returns the
// last SetSpectrumPhase result, or -108.
int AutophasePlane(Spectrum& spectrum);

// The search on an Nx x Ny plane (X fastest) along X (dim 0) or Y (dim 1).
PhasePair Autoplane(const float* R, const float* I, int64_t Nx, int64_t Ny, int dim, bool* ok = nullptr);

// The zero-order phases of X and Y that make the cross peak inside rectangle = {left, right,
// bottom, top} (ppm) of a hypercomplex 2D spectrum positive. pivotX, pivotY (ppm; 10000 = none):
// a pivot far from the peak turns the correction into a linear one that vanishes at the pivot.
// Returns the last SetSpectrumPhase result (0 when nothing could be done).
int AutophaseSelection(Spectrum& spectrum, const float rectangle[4], double pivotX, double pivotY);
