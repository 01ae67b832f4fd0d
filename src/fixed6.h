// Coordinates as the host reads them: "%f", six decimals, correctly rounded,
// "-" kept on negative values that round to zero, every integer digit
// written, no exponent.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

// Longest text: "-" + 309 integer digits + "." + 6 decimals.
constexpr int kFixed6MaxChars = 320;

// Writes `value` at `out` (room for kFixed6MaxChars) and returns the end.
char* format_fixed6(char* out, double value);

void append_fixed6(std::string& out, double value);

// Copies a short text such as a formatted number. Overlapping fixed-size
// moves are much cheaper than a memcpy call of variable length, and read
// nothing outside `text`: with memcpy instead, a band record took 45 ns
// against 37 (micro_bench's BM_BandRecord), and 100k records with n60 1.09
// to 1.14 times the CPU (medians of 11 alternating runs, twice).
inline char* copy_text(char* out, std::string_view text) {
  const size_t n = text.size();
  const char* src = text.data();
  if (n >= 8 && n <= 16) {
    std::memcpy(out, src, 8);
    std::memcpy(out + n - 8, src + n - 8, 8);
  } else if (n > 16 && n <= 32) {
    std::memcpy(out, src, 16);
    std::memcpy(out + n - 16, src + n - 16, 16);
  } else {
    std::memcpy(out, src, n);
  }
  return out + n;
}
