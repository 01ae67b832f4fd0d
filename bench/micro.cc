// Micro-benchmarks of the hot path: one coordinate read and written, one
// band record.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "band.h"
#include "fixed6.h"
#include "number_reader.h"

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

// Coordinates as a drawing's line records hold them: 0 to 6 decimals,
// magnitudes up to 1e5, either sign, four to a line; each read runs to the
// end of its line, as the record reader's do.
void BM_ReadDouble(benchmark::State& state) {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> exponent(-1, 5);
  std::uniform_int_distribution<int> decimals(0, 6);
  std::string lines;
  std::vector<std::pair<size_t, size_t>> fields;  // start, end of line
  for (int line = 0; line < 16384; ++line) {
    const size_t first = fields.size();
    for (int i = 0; i < 4; ++i) {
      lines += ' ';
      fields.emplace_back(lines.size(), 0);
      char text[32];
      const double value =
          std::pow(10.0, exponent(rng)) * (rng() % 2 != 0 ? 1 : -1);
      lines += std::string(
          text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.*f",
                                                  decimals(rng), value)));
    }
    for (size_t i = first; i < fields.size(); ++i)
      fields[i].second = lines.size();
    lines += "\r\n";
  }
  size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    const auto& [start, end] = fields[i++ & 65535];
    benchmark::DoNotOptimize(read_double(
        std::string_view(lines.data() + start, end - start), value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ReadDouble);

}  // namespace

BENCHMARK_MAIN();
