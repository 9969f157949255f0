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

struct fftwf_plan_s;

enum class FFTDirection { Forward = -1, Inverse = 1 };

// One vector of n complex points. False when n is 0 or no set-up can be made (data untouched).
bool FFTSplit(float* re, float* im, size_t n, FFTDirection direction);

// count vectors of n points, the k-th starting at re + k * distance and im + k * distance.
bool FFTSplitMany(float* re, float* im, size_t n, size_t count, size_t distance, FFTDirection direction);

// Transforms of n points for one thread at a time, in an interleaved area of its own (the
// layout the set-ups' plans run on): the set-up is found or made once, under the lock, and the
// transforms run without it, so that several threads, each with its own work area, transform at
// once. A thread's next work area reuses the memory of its last one. Made after, and dropped
// before, any FFTForgetPlans.
class FFTWorkArea {
 public:
  FFTWorkArea(size_t n, FFTDirection direction);
  ~FFTWorkArea();
  FFTWorkArea(const FFTWorkArea&) = delete;
  FFTWorkArea& operator=(const FFTWorkArea&) = delete;

  // False when n is 0 or no set-up or area could be made.
  explicit operator bool() const { return data_ != nullptr; }
  // 2n floats: the real and the imaginary value of each point side by side.
  float* data() { return data_; }
  // Transforms data() in place.
  void Transform();

 private:
  fftwf_plan_s* plan_ = nullptr;
  float* data_ = nullptr;
  size_t floats_ = 0;
  bool inverse_ = false;
};

// How hard the planner looks for the fastest plan. Measured plans are the default; tests that do
// not time anything use estimated ones, which are made at once.
enum class FFTPlanning { Measure, Estimate };
void SetFFTPlanning(FFTPlanning planning);

// Forgets every set-up (tests and shutdown).
void FFTForgetPlans();
