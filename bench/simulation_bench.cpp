// The static spin engine on a ten-nucleus system (1024 states, Mz blocks up to 252): every line
// from scratch, and after dragging one shift (only that system's space is solved again).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/preferences.h"
#include "simulation/engine.h"
#include "simulation/theoric.h"

namespace {

std::unique_ptr<Theoric> TenSpins() {
  static Preferences prefs;
  prefs.carrierFrequency = 400;
  global = &prefs;
  QTable table;
  GeneralParameters(table, 0);
  table.emplace_back();
  Add_Q_parameter(table.back(), kQPopulation, kSingleSystemBit, kSingleSystemBit, 1, 1, 1);
  for (int i = 0; i < 10; ++i) {
    uint32_t ref = kSingleSystemBit | PackReference(i, 0, 0);
    Add_Q_parameter(table.emplace_back(), kQShift, ref, ref, 1, 1, 1.0f + 0.013f * i * i);
  }
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      uint32_t ref = kSingleSystemBit | PackReference(i, j, 0);
      Add_Q_parameter(table.emplace_back(), kQCoupling, ref, ref, 1, 1, 2.0f + float((i * 7 + j * 3) % 11));
    }
  table.emplace_back();
  auto t = std::make_unique<Theoric>();
  RenewTheoric(*t, &table, "1G1111111111X01");
  return t;
}

void BM_TenSpinsFromScratch(benchmark::State& state) {
  std::unique_ptr<Theoric> t = TenSpins();
  for (auto _ : state) {
    ResetTheoric(*t, false);
    benchmark::DoNotOptimize(UpdateAllSpaces(*t));
  }
}
BENCHMARK(BM_TenSpinsFromScratch)->Unit(benchmark::kMillisecond);

void BM_TenSpinsDragOneShift(benchmark::State& state) {
  std::unique_ptr<Theoric> t = TenSpins();
  UpdateAllSpaces(*t);
  float ppm = t->parameters[8].value;
  for (auto _ : state) {
    ppm += 0.001f;
    SetTheoricValue(*t, 8, ppm);
    benchmark::DoNotOptimize(UpdateAllSpaces(*t));
  }
}
BENCHMARK(BM_TenSpinsDragOneShift)->Unit(benchmark::kMillisecond);

}  // namespace
