#include "gradient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int32_t rgb(int red, int green, int blue) {
  return red | (green << 8) | (blue << 16);
}

// Published OKLab coordinates of the sRGB primaries and of white.
TEST(OkLab, MatchesPublishedValues) {
  const struct {
    uint8_t r, g, b;
    double l, a, bb;
  } cases[] = {
      {255, 255, 255, 1.0, 0.0, 0.0},
      {255, 0, 0, 0.627955, 0.224863, 0.125846},
      {0, 255, 0, 0.866440, -0.233888, 0.179498},
      {0, 0, 255, 0.452014, -0.032457, -0.311528},
      {0, 0, 0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const OkLab lab = oklab_from_srgb(c.r, c.g, c.b);
    EXPECT_NEAR(lab.l, c.l, 1e-5)
        << int(c.r) << " " << int(c.g) << " " << int(c.b);
    EXPECT_NEAR(lab.a, c.a, 1e-5);
    EXPECT_NEAR(lab.b, c.bb, 1e-5);
    uint8_t r, g, b;
    srgb_from_oklab(lab, r, g, b);
    EXPECT_EQ(rgb(r, g, b), rgb(c.r, c.g, c.b)) << "round trip";
  }
}

// Black to white in three bands: the middle band is OKLab L = 0.5, which
// is #636363, not the RGB middle #808080.
TEST(Gradient, OkLabMiddleOfBlackAndWhite) {
  const Gradient g = make_gradient(Blend::oklab, {0, 0xFFFFFF}, 3);
  EXPECT_EQ(gradient_color(g, 0), 0);
  EXPECT_EQ(gradient_color(g, 1), rgb(0x63, 0x63, 0x63));
  EXPECT_EQ(gradient_color(g, 2), 0xFFFFFF);
  const Gradient plain = make_gradient(Blend::rgb, {0, 0xFFFFFF}, 3);
  EXPECT_EQ(gradient_color(plain, 1), rgb(0x80, 0x80, 0x80));
}

// RGB ramps end exactly on the end colour, where the whole-number steps
// stop short.
TEST(Gradient, RgbRampsEndOnTheEndColour) {
  const struct {
    int32_t start, end, bands;
  } cases[] = {
      {5658198, 16777215, 20},  // the defaults: steps end at #eeeeee
      {255, 16711680, 8},       // red to blue: steps end at #0300fc
      {rgb(10, 200, 30), rgb(250, 3, 99), 7},
      {0xFFFFFF, 0, 1000},
      {rgb(1, 2, 3), rgb(1, 2, 3), 5},
  };
  for (const auto& c : cases) {
    const Gradient g = make_gradient(Blend::rgb, {c.start, c.end}, c.bands);
    EXPECT_EQ(gradient_color(g, 0), c.start);
    EXPECT_EQ(gradient_color(g, c.bands - 1), c.end);
    // Each component moves one way only, never past its ends.
    for (int32_t j = 1; j < c.bands; ++j)
      for (int shift : {0, 8, 16}) {
        const int from = (c.start >> shift) & 0xff,
                  to = (c.end >> shift) & 0xff;
        const int before = (gradient_color(g, j - 1) >> shift) & 0xff;
        const int now = (gradient_color(g, j) >> shift) & 0xff;
        EXPECT_TRUE(from <= to ? before <= now : before >= now) << j;
        EXPECT_TRUE(now >= std::min(from, to) && now <= std::max(from, to));
      }
  }
  EXPECT_EQ(gradient_color(make_gradient(Blend::rgb, {255, 16711680}, 8), 7),
            16711680);
  EXPECT_EQ(gradient_color(make_gradient(Blend::steps, {255, 16711680}, 8), 7),
            rgb(3, 0, 0xfc));
}

// Stops are spread evenly: stop i at band i * (n - 1) / (k - 1), exactly.
TEST(Gradient, StopsLandOnTheirBands) {
  const std::vector<int32_t> stops = {rgb(255, 0, 0), rgb(0, 255, 0),
                                      rgb(0, 0, 255), rgb(9, 9, 9)};
  for (Blend blend : {Blend::rgb, Blend::oklab}) {
    const Gradient g = make_gradient(blend, stops, 10);  // bands 0, 3, 6, 9
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gradient_color(g, 3 * i), stops[i]);
    EXPECT_NE(gradient_color(g, 1), stops[0]);
    EXPECT_NE(gradient_color(g, 1), stops[1]);
  }
  // Stops between bands: the bands nearest them blend.
  const Gradient odd = make_gradient(Blend::rgb, {0, 0xFF, 0}, 4);
  EXPECT_EQ(gradient_color(odd, 0), 0);
  EXPECT_EQ(gradient_color(odd, 1), 0xAA);  // 2/3 of the way to the middle
  EXPECT_EQ(gradient_color(odd, 3), 0);
  EXPECT_EQ(gradient_color(make_gradient(Blend::oklab, stops, 1), 0), stops[0]);
}

TEST(Gradient, BlendNames) {
  for (const char* name : {"steps", "rgb", "oklab"}) {
    Blend blend;
    ASSERT_TRUE(blend_named(name, blend));
    EXPECT_STREQ(blend_name(blend), name);
  }
  Blend blend;
  for (const char* name : {"", "RGB", "lab", "oklab "})
    EXPECT_FALSE(blend_named(name, blend)) << name;
}

}  // namespace
