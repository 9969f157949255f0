// Large arrays in huge pages: a multi-megabyte array of spectrum points is faulted in and walked
// through with far fewer page faults and TLB misses when the kernel backs it with huge pages.
#pragma once

#include <cstddef>
#include <vector>

// Asks the kernel to back the whole huge pages inside [p, p + bytes) with huge pages when it
// can (Linux transparent huge pages); nothing elsewhere or for small ranges. Call it before the
// memory is first touched.
void AdviseHugePages(void* p, size_t bytes);

// v.reserve(n); for an empty vector of many points the fresh memory is advised before anything
// is written into it.
void ReserveLargeArray(std::vector<float>& v, size_t n);

// v.resize(n) for an empty vector of many points: reserved as above, and its fresh pages brought
// in on every core before the (single-threaded) zeroing.
void MakeLargeArray(std::vector<float>& v, size_t n);
