// Signal masks: which points of a row belong to signals and which to the baseline. One detector
// (SetRegions) serves the baseline correction, the automatic phase correction, the t1-noise
// removal and the automatic integration; the AutoCutter keeps the mask of a 1D display buffer
// for automatic integration and for cutting the axis into the fragments that hold signals.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct LayoutAxis;
struct Spectrum;

enum SetRegionsFlag : int {
  kRegionsKeepThreshold = 1,  // use the threshold remembered from earlier rows
  kRegionsOneGapPass = 2,     // one gap-closing pass instead of w - 1
};

// Marks in mask (one byte per point, 1 = signal; the caller clears it) the points of values that
// belong to signals, from the jumps between moving sums of 2w + 1 points. Returns the number of
// baseline points left among the points tested (w + 1 .. n - w - 1), or -108 when memory is
// short (mask untouched). The points 0 .. w and n - w .. n - 1 are never marked.
int64_t SetRegions(const float* values, uint8_t* mask, int flags, int64_t n, int w);

// Picks at most count baseline points, evenly spread over the free unmarked points, from index 9
// to n - 9: xs = index, ys = values[index]. Returns how many.
int AutoSampling(const uint8_t* mask, int64_t n, int64_t free, float* xs, float* ys, int count,
                 const float* values);

// The signal mask of a 1D display buffer, for automatic integration and axis cuts.
struct AutoCutter {
  std::vector<uint8_t> mask;  // one byte per point, 1 = signal
  double scale = 0;           // points per ppm
  int32_t size = 0;           // number of points
};

// The mask of n values; unitsPerPpm is the width of the axis in ppm (so that scale is points per
// ppm). None when memory is short.
std::unique_ptr<AutoCutter> NewAutoCutter(const float* values, int32_t n, double unitsPerPpm);
void ReleaseAutoCutter(std::unique_ptr<AutoCutter> cutter);

// A cleaned copy of the cutter's mask: runs of signal shorter than minimum points are cleared,
// then, when margin (ppm) spans at least one point, every signal is widened by that margin.
// Empty when memory is short.
std::vector<uint8_t> MorphoMap(const AutoCutter& cutter, int minimum, double margin);

// Turns a cleaned mask of the 1D display buffer into the visible fragments of the axis: one
// fragment per run of signal holding a value of at least (largest value) / ratio, ascending
// ppm, at most 255. Takes the mask. Returns the number of fragments; 0 leaves the axis as it was.
int CutsFromMap(Spectrum& spectrum, std::vector<uint8_t> mask, LayoutAxis& axis, double ratio);
