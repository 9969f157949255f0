// The benchmarks run with the allocator tuned as the application tunes it at start-up.
#include <benchmark/benchmark.h>

#include "platform/hugepages.h"

int main(int argc, char** argv) {
  KeepArraysForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
