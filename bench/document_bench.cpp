// Opening a 2D data set as a new document: 2048 complex points by 1024 rows (512 complex
// increments, States) of float32 samples on disk, decoded, transformed in both dimensions with
// the options guessed for it (2048 x 2048 after zero filling, hypercomplex) and phased
// automatically, all through NewNMRdocument. The decoding alone is measured beside it, and the
// undo of a symmetrisation of the opened document (the data read again, the transforms replayed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/commands.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "import/decoder.h"
#include "platform/parallel.h"

namespace {

constexpr int kDirect = 2048, kRows = 1024;

// The raw data file, written once: a few cross peaks with noise.
const std::string& DataFile() {
  static const std::string path = [] {
    std::string p = "/tmp/vosk_document_bench_" + std::to_string(::getpid()) + ".ser";
    std::vector<float> out(static_cast<size_t>(2) * kDirect * kRows);
    const double peaks[][3] = {{-2100, 1500, 1}, {-300.5, -2200, 0.7}, {411, 800, 0.5}, {1777.7, -400, 0.9}};
    uint32_t seed = 1;
    for (int row = 0; row < kRows; ++row) {
      const int k1 = row / 2;
      const double t1 = k1 / 6000.0;
      for (const auto& pk : peaks) {
        const std::complex<double> e1 = pk[2] * std::exp(std::complex<double>(-t1 / 0.05, 2 * M_PI * pk[1] * t1));
        const double a1 = row % 2 ? e1.imag() : e1.real();
        const std::complex<double> step = std::exp(std::complex<double>(-1 / (6000.0 * 0.3), 2 * M_PI * pk[0] / 6000.0));
        std::complex<double> z = a1 * std::exp(std::complex<double>(0, 0.6));  // a phase error
        float* r = out.data() + static_cast<size_t>(2) * kDirect * row;
        for (int k = 0; k < kDirect; ++k, z *= step) {
          r[2 * k] += static_cast<float>(1e6 * z.real());
          r[2 * k + 1] += static_cast<float>(1e6 * z.imag());
        }
      }
      for (int k = 0; k < 2 * kDirect; ++k) {
        seed = seed * 1664525u + 1013904223u;
        out[static_cast<size_t>(2) * kDirect * row + k] += static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
      }
    }
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fwrite(out.data(), sizeof(float), out.size(), f);  // the machine's order: little endian
      std::fclose(f);
    }
    std::atexit([] { std::remove(DataFile().c_str()); });
    return p;
  }();
  return path;
}

std::unique_ptr<FID> Descriptor() {
  auto fid = std::make_unique<FID>();
  fid->file = DataFile();
  fid->label = "bench";
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian | kFIDLooseNativeFile | kFIDByteOrderKnown;
  for (auto& f : fid->frame) f.pts = 1;
  auto axis = [](NMRFrame& f, int pts, double mhz, uint8_t mass, char atom) {
    f.pts = pts;
    f.MHz = static_cast<float>(mhz);
    f.range = static_cast<float>(6000 / mhz);
    f.start = static_cast<float>(4.7 - 3000 / mhz);
    f.mass = mass;
    f.atom = static_cast<uint8_t>(atom);
  };
  axis(fid->frame[2], kDirect, 500, 1, 'H');
  axis(fid->frame[1], kRows, 500, 1, 'H');
  fid->FTpref[2] = 1;
  fid->FTpref[1] = 4;  // States
  fid->tIndex = 2;
  fid->Xindex = 2;
  fid->Yindex = 1;
  return fid;
}

void BM_OpenTwoDimensionalDocument(benchmark::State& state) {
  DataFile();
  for (auto _ : state) {
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(Descriptor(), false);
    if (!doc || doc->spectrum->level != 0) {
      state.SkipWithError("the document did not open transformed");
      return;
    }
    benchmark::DoNotOptimize(doc->spectrum->Rdata.data());
  }
  state.counters["threads"] = ParallelThreads();
}
BENCHMARK(BM_OpenTwoDimensionalDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeTwoDimensionalData(benchmark::State& state) {
  DataFile();
  for (auto _ : state) {
    std::unique_ptr<FID> fid = Descriptor();
    Spectrum s;
    if (ReadFID(*fid, s) != 0) {
      state.SkipWithError("the data could not be read");
      return;
    }
    benchmark::DoNotOptimize(s.Rdata.data());
  }
}
BENCHMARK(BM_DecodeTwoDimensionalData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoTwoDimensionalProcessing(benchmark::State& state) {
  DataFile();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(Descriptor(), false);
    if (doc) DoSymmetrize(*doc, 0);
    if (!doc || !(doc->performed & kPerformedSymmetrization)) {
      state.SkipWithError("the document could not be symmetrised");
      return;
    }
    state.ResumeTiming();
    UndoLastChange(*doc);
    benchmark::DoNotOptimize(doc->spectrum->Rdata.data());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoTwoDimensionalProcessing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
