// Processed Bruker planes stored as sub-matrices, read back into rows (2048 x 2048 points in
// 256 x 128 tiles, 16 MB), and an Aspect 2D FID of 512 rows of 4096 24-bit values (6 MB) opened
// through format detection and the point decoder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"

namespace {

void BM_UntileSubMatrices(benchmark::State& state) {
  const int64_t n[3] = {2048, 2048, 1}, tile[3] = {256, 128, 0};
  std::vector<float> stored(static_cast<size_t>(n[0] * n[1]));
  for (size_t k = 0; k < stored.size(); ++k) stored[k] = static_cast<float>(k % 1009);
  for (auto _ : state) {
    std::vector<float> data = stored;
    if (!UntileSubMatrices(data, n, tile)) state.SkipWithError("the tiles did not fit");
    benchmark::DoNotOptimize(data.data());
  }
}

// The six bytes of an Aspect real for a few exact values.
std::string AspectReal(int exponent, uint8_t top) {
  std::string b(6, '\0');
  b[0] = static_cast<char>(top);
  b[3] = static_cast<char>(exponent >> 3);
  b[4] = static_cast<char>((exponent & 7) << 5);
  return b;
}

const std::string& Aspect2D() {
  static const std::string path = [] {
    constexpr int kRows = 512, kValues = 4096;
    std::string p = "/tmp/vosk_aspect_bench_" + std::to_string(::getpid());
    std::string bytes(768, '\0');
    bytes[0] = 'G';
    bytes[1] = '\x84';
    bytes[2] = '\xF5';
    bytes[129] = 0;
    bytes[130] = static_cast<char>(kValues >> 8);
    bytes[131] = static_cast<char>(kValues & 0xFF);
    bytes.replace(159, 6, AspectReal(13, 0x40));  // 4096 Hz
    bytes.replace(231, 6, AspectReal(9, 0x64));   // 400 MHz
    for (int r = 0; r < kRows; ++r)
      for (int v = 0; v < kValues; ++v) {
        const int32_t s = (v % 2 ? -1 : 1) * (r * 100 + v % 977);
        bytes += static_cast<char>(s >> 16);
        bytes += static_cast<char>(s >> 8);
        bytes += static_cast<char>(s);
      }
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_OpenAspect2D(benchmark::State& state) {
  SetUpPreferences();
  for (auto _ : state) {
    Dossier d;
    d.file = d.path = Aspect2D();
    FillDossier(d);
    XFileResult r = ReadXFile(&d, false);
    Spectrum s;
    if (!r.fid || ReadFID(*r.fid, s) != 0) {
      state.SkipWithError("the file did not open");
      break;
    }
    benchmark::DoNotOptimize(s.Rdata.data());
  }
}

}  // namespace

BENCHMARK(BM_UntileSubMatrices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAspect2D)->Unit(benchmark::kMillisecond);
