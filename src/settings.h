// The run's four settings and their defaults, as the command line sets
// them. Everything derived from them lives in the plan.
#pragma once

#include <cstdint>

inline constexpr int32_t kDefaultStartColor = 5658198;  // 0x565656
inline constexpr int32_t kDefaultEndColor = 16777215;   // 0xFFFFFF
inline constexpr int32_t kDefaultBandCount = 20;
inline constexpr int32_t kDefaultTotalHeight = 1000;

struct Settings {
  int32_t start_color = kDefaultStartColor;
  int32_t end_color = kDefaultEndColor;
  int32_t band_count = kDefaultBandCount;
  double total_height = kDefaultTotalHeight;
};
