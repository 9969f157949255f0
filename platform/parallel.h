// Work spread over the machine's cores: a small pool of threads made on first use, one per
// core at most (the calling thread is one of them). Small work stays on the calling thread.
//
// A body run by the pool must not depend on which thread runs which items: the result is the
// same whatever the number of threads. A ParallelFor inside a body, or while another thread's
// ParallelFor is running, runs on its calling thread alone.
#pragma once

#include <cstdint>
#include <functional>

// The number of threads work is spread over: one per core (std::thread::hardware_concurrency)
// unless SetParallelThreads asked for fewer.
int ParallelThreads();

// From now on at most n threads; 1 runs everything on the calling thread, 0 (or less) goes back
// to one per core. Returns the previous setting (0 for one per core).
int SetParallelThreads(int n);

// The number of workers ParallelFor(count, minimum, ...) uses: at most ParallelThreads(), and
// no more than count / minimum, so that each worker gets at least `minimum` items (1 when
// count < 2 * minimum).
int ParallelWorkers(int64_t count, int64_t minimum);

// Runs body(first, last, worker) over consecutive runs [first, last) that together cover the
// items 0 .. count-1, on ParallelWorkers(count, minimum) workers; worker (0 .. workers-1) is
// the same for every run one thread makes, for per-worker scratch space. Returns when every
// run is done. The calling thread is worker 0.
void ParallelFor(int64_t count, int64_t minimum, const std::function<void(int64_t first, int64_t last, int worker)>& body);
