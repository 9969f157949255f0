#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Body = std::function<void(int64_t, int64_t, int)>;

// True on the pool's own threads: a ParallelFor from inside a body runs where it is called.
thread_local bool tInPool = false;

// Read once: the standard library asks the system each time.
int Cores() {
  static const int cores = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 256u));
  }();
  return cores;
}

// One job at a time: the caller takes part as worker 0, up to `helpers_` pool threads join as
// workers 1, 2, ...; the items are handed out a run at a time. Once the caller has run out of
// items the job is closed, so that it waits only for the helpers already at work, never for a
// thread that has not woken up yet.
class Pool {
 public:
  static Pool& Get() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::atomic<int> limit{0};

  // False when another job is running (the caller then runs the work itself).
  bool run(int workers, int64_t count, int64_t chunk, const Body& body) {
    std::unique_lock<std::mutex> busy(jobMutex_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    const int helpers = start(workers - 1);
    if (helpers == 0) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      count_ = count;
      chunk_ = chunk;
      next_.store(0);
      helpers_ = helpers;
      joined_ = active_ = 0;
      closed_ = false;
      error_ = nullptr;
      ++generation_;
    }
    wake_.notify_all();
    work(0);
    std::exception_ptr error;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      closed_ = true;
      done_.wait(lock, [&] { return active_ == 0; });
      body_ = nullptr;
      error = error_;
    }
    if (error) std::rethrow_exception(error);
    return true;
  }

 private:
  // Makes threads up to n (fewer when the system refuses); returns how many there are.
  int start(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      while (static_cast<int>(threads_.size()) < n) threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error&) {
    }
    return std::min(n, static_cast<int>(threads_.size()));
  }

  void loop() {
    tInPool = true;
    uint64_t seen = 0;
    for (;;) {
      int worker = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        if (closed_ || joined_ >= helpers_) continue;
        worker = ++joined_;
        ++active_;
      }
      work(worker);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--active_ == 0 && closed_) done_.notify_all();
    }
  }

  void work(int worker) {
    try {
      for (;;) {
        const int64_t first = next_.fetch_add(chunk_);
        if (first >= count_) break;
        (*body_)(first, std::min(count_, first + chunk_), worker);
      }
    } catch (...) {
      next_.store(count_);  // the others stop at their next run
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
  }

  std::mutex jobMutex_;  // held by the caller of the running job
  std::mutex mutex_;     // the job's state below
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const Body* body_ = nullptr;
  int64_t count_ = 0, chunk_ = 1;
  std::atomic<int64_t> next_{0};
  int helpers_ = 0, joined_ = 0, active_ = 0;
  bool closed_ = true, stop_ = false;
  uint64_t generation_ = 0;
  std::exception_ptr error_;
};

}  // namespace

int ParallelThreads() {
  const int limit = Pool::Get().limit.load();
  return limit > 0 ? std::min(limit, Cores()) : Cores();
}

int SetParallelThreads(int n) { return Pool::Get().limit.exchange(std::max(n, 0)); }

int ParallelWorkers(int64_t count, int64_t minimum) {
  const int64_t most = count / std::max<int64_t>(minimum, 1);
  return static_cast<int>(std::clamp<int64_t>(most, 1, ParallelThreads()));
}

void ParallelFor(int64_t count, int64_t minimum, const Body& body) {
  if (count <= 0) return;
  const int workers = ParallelWorkers(count, minimum);
  if (workers > 1 && !tInPool) {
    // A few runs per worker, so that a worker held up by the rest of the machine is made up for.
    const int64_t chunk = std::max<int64_t>(1, count / (int64_t(workers) * 4));
    if (Pool::Get().run(workers, count, chunk, body)) return;
  }
  body(0, count, 0);
}
