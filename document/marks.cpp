/*
 * Keeps lists of ppm values sorted and searches them by bisection. Insertion and lookup share
 * LowerIndex, which is correct only while the list is in ascending order, so new values must enter
 * through InsertFloatItem.
 */
#include "document/marks.h"

#include <algorithm>
#include <new>

int PPMCompare(double a, double b) { return a < b ? -1 : b < a ? 1 : 0; }

namespace {

// The first index whose value is not below value (binary search with PPMCompare).
size_t LowerIndex(const std::vector<double>& list, double value) {
  size_t lo = 0, hi = list.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (PPMCompare(list[mid], value) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

int InsertFloatItem(std::vector<double>& list, double value) {
  size_t at = LowerIndex(list, value);
  try {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), value);
  } catch (const std::bad_alloc&) {
    // A failed allocation leaves the list as it was.
    return -1;
  }
  return static_cast<int>(at);
}

double GetFloatItem(const std::vector<double>& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0;
}

// Finds the first mark in the window, not the nearest: for 5.0 with tolerance 0.1, marks 4.95 and
// 5.01 give index 0.
int MarkIndex(const std::vector<double>& list, double ppm, double tolerance) {
  size_t i = LowerIndex(list, ppm - tolerance);
  if (i < list.size() && static_cast<float>(list[i]) < ppm + tolerance) return static_cast<int>(i);
  return -1;
}
