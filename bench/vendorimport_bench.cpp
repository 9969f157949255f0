// Opening vendor files through format detection and the point decoder: an NMRPipe 2D of 2048
// complex points by 1024 rows (each row its real then its imaginary vector, 16 MB), and a SIMPSON
// spectrum of 65536 text pairs listed from its lowest frequency.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"

namespace {

// The headers and the loops that write the data both use these constants, so the declared sizes
// and the stored points change together.
constexpr int kDirect = 2048, kRows = 1024, kSimpsonPoints = 65536;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

const std::string& PipeFile2D() {
  static const std::string path = [] {
    // The process id keeps two runs at the same time from writing to one file.
    std::string p = "/tmp/vosk_vendor_bench_" + std::to_string(::getpid()) + ".fid";
    // The header is 512 floats, 2048 bytes; the words not set below stay zero.
    std::vector<float> words(512, 0.0f);
    words[2] = 2.345f;
    words[9] = 2;
    words[99] = kDirect;
    words[219] = kRows;
    words[119] = 600;
    words[100] = 8000;
    words[218] = 150;
    words[229] = 4000;
    // 2 x 2048 x 1024 floats of 4 bytes make the 16 MB; the factor 2 is for the real and imaginary
    // vectors of a row.
    std::vector<float> points(static_cast<size_t>(2) * kDirect * kRows);
    // Whole values from -488 to 488, exact in a float. The cycle of 977 does not divide the row
    // length, so neighbouring rows differ.
    for (size_t k = 0; k < points.size(); ++k) points[k] = static_cast<float>(k % 977) - 488.0f;
    // Header and points are copied as they lie in memory, in the byte order of the machine.
    std::string bytes(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    bytes.append(reinterpret_cast<const char*>(points.data()), points.size() * 4);
    WriteFile(p, bytes);
    return p;
  }();
  return path;
}

const std::string& SimpsonSpectrum() {
  static const std::string path = [] {
    std::string p = "/tmp/vosk_vendor_bench_" + std::to_string(::getpid()) + ".spe";
    std::string text = "SIMP\nNP=" + std::to_string(kSimpsonPoints) + "\nSW=10000\nTYPE=SPE\nDATA\n";
    // Ample room: a number in %.9g takes at most 16 characters, so a line needs no more than 35
    // with its separators and final null.
    char line[64];
    for (int k = 0; k < kSimpsonPoints; ++k) {
      std::snprintf(line, sizeof line, "%.9g %.9g\n", 0.001 * k, -0.002 * k);
      text += line;
    }
    WriteFile(p, text + "END\n");
    return p;
  }();
  return path;
}

void Open(benchmark::State& state, const std::string& path) {
  SetUpPreferences();
  for (auto _ : state) {
    // A new dossier and spectrum for each pass, so nothing found by an earlier detection is
    // reused.
    Dossier d;
    d.file = d.path = path;
    FillDossier(d);
    XFileResult r = ReadXFile(&d, false);
    Spectrum s;
    // The fid is tested before it is dereferenced, and any nonzero status from ReadFID counts as
    // failure. SkipWithError does not leave the loop by itself, hence the break.
    if (!r.fid || ReadFID(*r.fid, s) != 0) {
      state.SkipWithError("the file did not open");
      break;
    }
    benchmark::DoNotOptimize(s.Rdata.data());
  }
}

// The path is obtained before Open runs, so writing the file is never timed.
void BM_OpenPipe2D(benchmark::State& state) { Open(state, PipeFile2D()); }
void BM_OpenSimpsonSpectrum(benchmark::State& state) { Open(state, SimpsonSpectrum()); }

}  // namespace

BENCHMARK(BM_OpenPipe2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSimpsonSpectrum)->Unit(benchmark::kMillisecond);
