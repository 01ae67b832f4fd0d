#include "color_ramp.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorRamp, Splits) {
  const struct {
    int32_t color, high, middle, low;
  } cases[] = {
      {5658198, 86, 86, 86},
      {16777215, 255, 255, 255},
      {-1, 0, 0, -1},
      {16777216, 256, 0, 0},
      {-65536, -1, 0, 0},
      {-257, 0, -1, -1},
      {INT32_MIN, -32768, 0, 0},
      {INT32_MAX, 32767, 255, 255},
  };
  for (const auto& c : cases) {
    const ColorRamp ramp = prepare_ramp(c.color, c.color, 2);
    EXPECT_EQ(ramp.start_high, c.high) << c.color;
    EXPECT_EQ(ramp.start_middle, c.middle) << c.color;
    EXPECT_EQ(ramp.start_low, c.low) << c.color;
    EXPECT_EQ(band_color(ramp, 0), c.color) << c.color;
    EXPECT_EQ(band_color(ramp, 1), c.color) << c.color;
  }
}

TEST(ColorRamp, BandColors) {
  const struct {
    int32_t start, end, band_count, j, color;
  } cases[] = {
      {5658198, 16777215, 20, 0, 5658198},
      {5658198, 16777215, 20, 19, 15658734},  // 0xEEEEEE: steps truncate
      {5658198, 16777215, 3, 0, 5658198},
      {5658198, 16777215, 3, 1, 11184810},
      {5658198, 16777215, 3, 2, 16711422},
      {16777215, 5658198, 20, 19, 0x676767},  // decreasing: 255 - 19 * 8
      {0x0000FF, 0xFF0000, 2, 1, 0xFF0000},   // one up, one down
      {123456, 654321, 1, 0, 123456},         // one band, no step
      {-1, -1, 5, 4, -1},
      {0, -65536, 3, 2, 0},  // step -1 / 2 truncates to 0
      {0, -65536, 2, 1, -65536},
  };
  for (const auto& c : cases)
    EXPECT_EQ(band_color(prepare_ramp(c.start, c.end, c.band_count), c.j),
              c.color)
        << c.start << " " << c.end << " " << c.band_count << " " << c.j;
}

TEST(ColorRamp, StepsTruncateTowardZero) {
  const ColorRamp up = prepare_ramp(0x565656, 0xFFFFFF, 20);
  EXPECT_EQ(up.step_high, 8);  // 169 / 19
  const ColorRamp down = prepare_ramp(0xFFFFFF, 0x565656, 20);
  EXPECT_EQ(down.step_high, -8);
  EXPECT_EQ(down.step_middle, -8);
  EXPECT_EQ(down.step_low, -8);
}

TEST(ColorRamp, OutOfRangeTermsWrapLikeTheHardware) {
  // Past the ramp's end a term leaves the 32-bit range: it becomes
  // INT32_MIN, and the sum wraps.
  const ColorRamp ramp = prepare_ramp(0, 0xFFFFFF, 2);  // steps of 255
  // high and middle terms are out of range, low is 25500000.
  EXPECT_EQ(band_color(ramp, 100000), 25500000);
  // all three out of range: 3 * 0x80000000 wraps to 0x80000000.
  EXPECT_EQ(band_color(ramp, INT32_MAX), INT32_MIN);
}

TEST(ColorRamp, ColorRecord) {
  std::string out = "x";
  append_color_record(out, band_color(prepare_ramp(-5, -5, 2), 0));
  EXPECT_EQ(out, "xlc10 -5");
  out.clear();
  append_color_record(out, band_color(prepare_ramp(5658198, 0, 20), 0));
  EXPECT_EQ(out, "lc10 5658198");
}

}  // namespace
