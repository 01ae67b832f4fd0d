// Micro-benchmarks of the hot path: one coordinate, one band record.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

#include "band.h"
#include "fixed6.h"

namespace {

std::vector<double> coordinates() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> value(-1e5, 1e5);
  std::vector<double> values(4096);
  for (double& v : values) v = std::round(value(rng) * 1000) / 1000;
  return values;
}

void BM_Fixed6(benchmark::State& state) {
  const std::vector<double> values = coordinates();
  char text[kFixed6MaxChars];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_fixed6(text, values[i++ & 4095]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Fixed6);

void BM_ToCharsFixed6(benchmark::State& state) {
  const std::vector<double> values = coordinates();
  char text[kFixed6MaxChars];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text,
                                           values[i++ & 4095],
                                           std::chars_format::fixed, 6));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToCharsFixed6);

// Band after band of one segment, as the run writes them.
void BM_BandRecord(benchmark::State& state) {
  const Segment segment{1234.567, -89.01, 45678.9, 12.345};
  BandTexts texts = start_band_texts(segment);
  char out[kBandRecordMaxChars];
  int j = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        write_band(out, texts, band_corners(segment, (j++ % 20) * 50.0, 50.0)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BandRecord);

}  // namespace

BENCHMARK_MAIN();
