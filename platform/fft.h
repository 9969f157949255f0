// Complex FFT of split data (separate real and imaginary float arrays), in place, single
// precision, through FFTW. Any size FFTW handles, not only powers of two.
//
// FFTW binds a split-array plan to the distance between the real and the imaginary array, so a
// plan cannot serve arrays that were allocated separately. Each size therefore has one set-up:
// a scratch buffer and a guru split-complex plan (forward and inverse) made on that buffer,
// which holds the vector with its real and imaginary values side by side (the layout FFTW's
// fastest codelets work on). A transform copies the vector in, runs the plan and copies it
// back; plans never run on, or are made on, the caller's data. Set-ups are made on first use and
// kept for the life of the program; the planner's measurements are kept in the user's cache
// folder so that they are made once per machine.
//
// Neither direction is normalised: a forward transform followed by an inverse one gives N times
// the input. Forward is the e^{-2 pi i jk/N} kernel.
#pragma once

#include <cstddef>

enum class FFTDirection { Forward = -1, Inverse = 1 };

// One vector of n complex points. False when n is 0 or no set-up can be made (data untouched).
bool FFTSplit(float* re, float* im, size_t n, FFTDirection direction);

// count vectors of n points, the k-th starting at re + k * distance and im + k * distance.
bool FFTSplitMany(float* re, float* im, size_t n, size_t count, size_t distance, FFTDirection direction);

// How hard the planner looks for the fastest plan. Measured plans are the default; tests that do
// not time anything use estimated ones, which are made at once.
enum class FFTPlanning { Measure, Estimate };
void SetFFTPlanning(FFTPlanning planning);

// Forgets every set-up (tests and shutdown).
void FFTForgetPlans();
