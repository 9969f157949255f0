// The spin engines. The static one on a ten-nucleus system (1024 states, Mz blocks up to 252): every line
// from scratch, and after dragging one shift (only that system's space is solved again).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/preferences.h"
#include <cmath>
#include <vector>

#include "simulation/engine.h"
#include "simulation/liouville.h"
#include "simulation/simulatedspectrum.h"
#include "simulation/theoric.h"

namespace {

std::unique_ptr<Theoric> TenSpins() {
  // Static because the global pointer set below must stay valid after this function returns.
  static Preferences prefs;
  prefs.carrierFrequency = 400;
  global = &prefs;
  QTable table;
  GeneralParameters(table, 0);
  table.emplace_back();
  // Fills the entry appended just above; the later calls append their own through emplace_back.
  Add_Q_parameter(table.back(), kQPopulation, kSingleSystemBit, kSingleSystemBit, 1, 1, 1);
  for (int i = 0; i < 10; ++i) {
    uint32_t ref = kSingleSystemBit | PackReference(i, 0, 0);
    // The quadratic step makes the gaps between neighbours grow, so no two shifts coincide: 1.000,
    // 1.013, 1.052 and so on up to 2.053.
    Add_Q_parameter(table.emplace_back(), kQShift, ref, ref, 1, 1, 1.0f + 0.013f * i * i);
  }
  // Each of the 45 pairs is entered once, with i < j. The remainder spreads the couplings over
  // whole values from 2 to 12: pair (0, 1) gets 5, pair (1, 2) gets 4.
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      uint32_t ref = kSingleSystemBit | PackReference(i, j, 0);
      Add_Q_parameter(table.emplace_back(), kQCoupling, ref, ref, 1, 1, 2.0f + float((i * 7 + j * 3) % 11));
    }
  // Both builders append an empty entry last, before the table goes to RenewTheoric.
  table.emplace_back();
  auto t = std::make_unique<Theoric>();
  RenewTheoric(*t, &table, "1G1111111111X01");
  return t;
}

void BM_TenSpinsFromScratch(benchmark::State& state) {
  std::unique_ptr<Theoric> t = TenSpins();
  for (auto _ : state) {
    // Discards the previous pass's results so that every space has to be solved again. The reset
    // is part of the measured time.
    ResetTheoric(*t, false);
    benchmark::DoNotOptimize(UpdateAllSpaces(*t));
  }
}
BENCHMARK(BM_TenSpinsFromScratch)->Unit(benchmark::kMillisecond);

void BM_TenSpinsDragOneShift(benchmark::State& state) {
  std::unique_ptr<Theoric> t = TenSpins();
  // The first full solution stays outside the timing, so the loop measures only the update after a
  // change.
  UpdateAllSpaces(*t);
  // The parameter is addressed by position, so a reordered table in TenSpins could turn this into
  // something other than a shift.
  float ppm = t->parameters[8].value;
  for (auto _ : state) {
    // The value keeps moving, so no pass sets the shift it already has.
    ppm += 0.001f;
    SetTheoricValue(*t, 8, ppm);
    benchmark::DoNotOptimize(UpdateAllSpaces(*t));
  }
}
BENCHMARK(BM_TenSpinsDragOneShift)->Unit(benchmark::kMillisecond);

}  // namespace

// Two exchanging four-nucleus systems (8 spins, Liouvillian blocks up to 48), 32768 points.
namespace {

std::unique_ptr<Theoric> TwoExchangingSystems(bool ownSolver) {
  static Preferences prefs;
  prefs.carrierFrequency = 400;
  global = &prefs;
  QTable table;
  GeneralParameters(table, 0);
  for (int s = 0; s < 2; ++s)
    Add_Q_parameter(table.emplace_back(), kQPopulation, PackReference(0, 0, s), PackReference(0, 0, s), 1, 1, 1);
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 4; ++i) {
      uint32_t ref = PackReference(i, 0, s);
      // The second system repeats the first with every shift 0.02 higher: 1.00, 1.05, 1.10, 1.15
      // against 1.02, 1.07, 1.12, 1.17. The exchange therefore has a difference to average.
      Add_Q_parameter(table.emplace_back(), kQShift, ref, ref, 1, 1, 1.0f + 0.05f * i + 0.02f * s);
    }
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        uint32_t ref = PackReference(i, j, s);
        // The couplings do not depend on s, so the two systems differ in their shifts alone. Pair
        // (0, 1) gets 5 and pair (2, 3) gets 11.
        Add_Q_parameter(table.emplace_back(), kQCoupling, ref, ref, 1, 1, 3.0f + float(i + 2 * j));
      }
  }
  Add_Q_parameter(table.emplace_back(), kQRate, PackReference(0, 1, 0), PackReference(0, 1, 0), 1, 1, 40);
  table.emplace_back();
  auto t = std::make_unique<Theoric>();
  RenewTheoric(*t, &table, "2G1111X01G1111X01");
  // Set once RenewTheoric has built the model and before MakeLines, so that the choice is in place
  // ahead of the first calculation.
  t->exchange->ownSolver = ownSolver;
  MakeLines(*t);
  SimulationFrame(*t).pts = 32768;
  return t;
}

void ExchangeFromScratch(benchmark::State& state, bool ownSolver) {
  std::unique_ptr<Theoric> t = TwoExchangingSystems(ownSolver);
  std::vector<float> points;
  for (auto _ : state) {
    // Marking every space as changed makes the plot solve them again; without it the passes after
    // the first would measure what BM_ExchangeReplot does.
    for (HilbertSpace& s : t->spaces) s.state = kSpaceChanged;
    TheoricPlot(*t, points);
    benchmark::DoNotOptimize(points.data());
  }
}

void BM_ExchangeFromScratch(benchmark::State& state) { ExchangeFromScratch(state, false); }
BENCHMARK(BM_ExchangeFromScratch)->Unit(benchmark::kMillisecond);

void BM_ExchangeFromScratchOwnSolver(benchmark::State& state) { ExchangeFromScratch(state, true); }
BENCHMARK(BM_ExchangeFromScratchOwnSolver)->Unit(benchmark::kMillisecond);

void BM_ExchangeReplot(benchmark::State& state) {
  std::unique_ptr<Theoric> t = TwoExchangingSystems(false);
  std::vector<float> points;
  // This untimed plot does the solving. The timed ones then run with nothing marked as changed,
  // leaving the cost of drawing the curve from known results.
  TheoricPlot(*t, points);
  for (auto _ : state) {
    TheoricPlot(*t, points);
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_ExchangeReplot)->Unit(benchmark::kMillisecond);

// The own solver alone on a random complex symmetric matrix of the largest block's order.
void BM_EigenSolve48(benchmark::State& state) {
  const int n = 48;
  std::vector<Complex> a(size_t(n) * n), work, values(n), vectors(size_t(n) * n);
  // Only the lower triangle is computed and each value is mirrored without conjugation, which
  // makes the matrix symmetric and not Hermitian. The sines and cosines give the same matrix in
  // every run.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      a[size_t(i) * n + j] = a[size_t(j) * n + i] = Complex(std::sin(i * 7.0 + j), std::cos(i * 3.0 - j));
  for (auto _ : state) {
    // The solver receives a writable pointer, so each pass starts from a new copy of the matrix.
    // The copy is timed, but after the first pass it reuses the storage of work.
    work = a;
    benchmark::DoNotOptimize(EigenSolve(n, work.data(), values.data(), vectors.data()));
  }
}
BENCHMARK(BM_EigenSolve48)->Unit(benchmark::kMicrosecond);

}  // namespace
