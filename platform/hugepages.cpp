#include "platform/hugepages.h"

#include <cstdint>

#include "platform/parallel.h"

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

void AdviseHugePages(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (p && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void ReserveLargeArray(std::vector<float>& v, size_t n) {
  const bool fresh = v.empty() && v.capacity() < n;
  v.reserve(n);
  if (fresh && n * sizeof(float) >= 4 * kHugePage) AdviseHugePages(v.data(), n * sizeof(float));
}

void MakeLargeArray(std::vector<float>& v, size_t n) {
  const bool fresh = v.empty() && v.capacity() < n;
  ReserveLargeArray(v, n);
#if defined(__linux__)
  // The kernel clears each page the first time it is written: for a fresh array that is done
  // here, a huge page at a time on every core, rather than by the single thread that zeros it.
  const size_t bytes = n * sizeof(float);
  if (fresh && bytes >= 2 * kHugePage) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    ParallelFor(int64_t((last - first) / kHugePage), 1, [&](int64_t a, int64_t b, int) {
      madvise(reinterpret_cast<void*>(first + a * kHugePage), size_t(b - a) * kHugePage, MADV_POPULATE_WRITE);
    });
  }
#endif
  v.resize(n);
}

void KeepArraysForReuse() {
#if defined(__linux__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}
