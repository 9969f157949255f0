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

// Tunes the allocator for a program that makes and drops arrays of spectrum points all the time
// (one call at start-up): arrays of up to 8 MB freed are kept for the next ones instead of being
// given back to the kernel and faulted in afresh, page by page; larger ones are still mapped,
// and given back, on their own.
void KeepArraysForReuse();
