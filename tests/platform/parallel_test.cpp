/*
 * Checks how ParallelFor splits work: each item is handled once, by no more workers than allowed,
 * with small and nested loops kept on the calling thread. Bodies receive half-open ranges [first,
 * last) and a worker index, and record what they saw in atomics or under a mutex. The checks run
 * after ParallelFor returns.
 */
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Sets the number of threads for the scope.
struct ThreadCount {
  // SetParallelThreads returns the earlier setting, which the destructor puts back even when a
  // failed ASSERT leaves the test early.
  explicit ThreadCount(int n) : previous(SetParallelThreads(n)) {}
  ~ThreadCount() { SetParallelThreads(previous); }
  int previous;
};

}  // namespace

TEST(ParallelFor, EveryItemOnceOnTheAllowedWorkers) {
  for (int threads : {1, 3, 0}) {
    SCOPED_TRACE(threads);
    ThreadCount count(threads);
    // Not a multiple of the 100 passed with it, so an uneven remainder of 7 items must be covered
    // too.
    const int64_t items = 10007;
    const int workers = ParallelWorkers(items, 100);
    EXPECT_GE(workers, 1);
    EXPECT_LE(workers, ParallelThreads());
    if (threads == 1) {
      EXPECT_EQ(workers, 1);
    }
    std::vector<std::atomic<int>> seen(items);
    std::mutex mutex;
    std::set<std::thread::id> ids;
    std::set<int> indexes;
    ParallelFor(items, 100, [&](int64_t first, int64_t last, int worker) {
      for (int64_t i = first; i < last; ++i) ++seen[i];
      std::lock_guard<std::mutex> lock(mutex);
      ids.insert(std::this_thread::get_id());
      indexes.insert(worker);
    });
    // This comes before the index checks: once every item was seen, the body ran at least once and
    // the set of indexes is not empty.
    for (int64_t i = 0; i < items; ++i) ASSERT_EQ(seen[i], 1) << "item " << i;
    // Just an upper bound, as a worker may end up with no range at all.
    EXPECT_LE(ids.size(), size_t(workers));
    // The set is sorted, so its first and last elements are the smallest and largest index.
    EXPECT_GE(*indexes.begin(), 0);
    EXPECT_LT(*indexes.rbegin(), workers);
  }
}

TEST(ParallelFor, SmallNestedAndFailingWork) {
  ThreadCount count(0);
  // Fewer than two workers' worth of items: the calling thread alone.
  EXPECT_EQ(ParallelWorkers(150, 100), 1);
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  ParallelFor(150, 100, [&](int64_t, int64_t, int) { elsewhere |= std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
  ParallelFor(0, 1, [&](int64_t, int64_t, int) { FAIL() << "no items, no call"; });

  // A ParallelFor inside a body runs on that body's thread, all of it.
  std::atomic<int64_t> inner{0};
  ParallelFor(64, 1, [&](int64_t first, int64_t last, int) {
    for (int64_t i = first; i < last; ++i) {
      const std::thread::id outer = std::this_thread::get_id();
      ParallelFor(1000, 1, [&](int64_t a, int64_t b, int worker) {
        EXPECT_EQ(std::this_thread::get_id(), outer);
        EXPECT_EQ(worker, 0);
        inner += b - a;
      });
    }
  });
  EXPECT_EQ(inner, 64 * 1000);

  // A body's exception reaches the caller, and the pool goes on working after it.
  EXPECT_THROW(ParallelFor(1000, 1,
                           [](int64_t first, int64_t last, int) {
                             // The ranges do not overlap, so one call alone holds item 500 and
                             // throws: [500, 510) would, [490, 500) would not.
                             if (first <= 500 && 500 < last) throw std::runtime_error("item 500");
                           }),
               std::runtime_error);
  std::atomic<int64_t> total{0};
  ParallelFor(1000, 1, [&](int64_t first, int64_t last, int) { total += last - first; });
  EXPECT_EQ(total, 1000);
}
