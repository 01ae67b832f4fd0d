#include "gradient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "color_text.h"
#include "message.h"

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
  const Gradient g =
      make_gradient(Blend::oklab, evenly_spread({0, 0xFFFFFF}), 3);
  EXPECT_EQ(gradient_color(g, 0), 0);
  EXPECT_EQ(gradient_color(g, 1), rgb(0x63, 0x63, 0x63));
  EXPECT_EQ(gradient_color(g, 2), 0xFFFFFF);
  const Gradient plain =
      make_gradient(Blend::rgb, evenly_spread({0, 0xFFFFFF}), 3);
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
    const Gradient g =
        make_gradient(Blend::rgb, evenly_spread({c.start, c.end}), c.bands);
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
  EXPECT_EQ(
      gradient_color(
          make_gradient(Blend::rgb, evenly_spread({255, 16711680}), 8), 7),
      16711680);
  EXPECT_EQ(
      gradient_color(
          make_gradient(Blend::steps, evenly_spread({255, 16711680}), 8), 7),
      rgb(3, 0, 0xfc));
}

// Stops are spread evenly: stop i at band i * (n - 1) / (k - 1), exactly.
TEST(Gradient, StopsLandOnTheirBands) {
  const std::vector<int32_t> stops = {rgb(255, 0, 0), rgb(0, 255, 0),
                                      rgb(0, 0, 255), rgb(9, 9, 9)};
  for (Blend blend : {Blend::rgb, Blend::oklab}) {
    const Gradient g =
        make_gradient(blend, evenly_spread(stops), 10);  // bands 0, 3, 6, 9
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gradient_color(g, 3 * i), stops[i]);
    EXPECT_NE(gradient_color(g, 1), stops[0]);
    EXPECT_NE(gradient_color(g, 1), stops[1]);
  }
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

Gradient gradient_of(const char* list, int32_t bands, Blend blend = Blend::rgb,
                     RampShape shape = {}) {
  return make_gradient(blend, read_color_stops(list), bands, shape);
}

std::vector<std::string> band_colors(const Gradient& g) {
  std::vector<std::string> colors;
  for (int32_t j = 0; j < g.band_count; ++j)
    colors.push_back(hex_color(gradient_color(g, j)));
  return colors;
}

// Each stop lands on the band nearest its place, half-way on the later
// one, and that band has exactly its colour.
TEST(Gradient, StopsLandOnTheNearestBand) {
  const struct {
    const char* stops;
    int32_t bands;
    std::vector<int32_t> landing;
  } cases[] = {
      // The middle stop at 5.5 of bands 0 to 11: band 6.
      {"#1d4ed8,#f5f5f5,#dc2626", 12, {0, 6, 11}},
      {"#000,#fff,#f00", 3, {0, 1, 2}},
      {"#000,#fff,#f00,#00f", 5, {0, 1, 3, 4}},  // 1.33 and 2.67
      {"red,lime,blue,black", 10, {0, 3, 6, 9}},
      // Positions in percent of the way from the first band to the last.
      {"#000,#fff@30,#f00", 11, {0, 3, 10}},
      {"#000,#fff@30%,#f00", 11, {0, 3, 10}},
      {"#000,#fff@33.35,#f00", 11, {0, 3, 10}},
      {"#000,#fff@45,#f00", 11, {0, 5, 10}},  // 4.5: the later band
      {"#000,#fff@12.5,#f00", 5, {0, 1, 4}},  // 0.5 exactly
      // Unpositioned stops spread evenly between their neighbours.
      {"#000,#111,#222@80,#333", 11, {0, 4, 8, 10}},
      {"#000@20,#111,#222", 11, {2, 6, 10}},
      {"#000,#111,#222,#333@90,#444", 31, {0, 9, 18, 27, 30}},
      {"#000@10,#111@90", 11, {1, 9}},
      // Two colours on one band: the first, as ever.
      {"#000,#fff", 1, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stops) + " n" + std::to_string(c.bands));
    const std::vector<ColorStop> stops = read_color_stops(c.stops);
    for (const Blend blend : {Blend::rgb, Blend::oklab}) {
      const Gradient g = make_gradient(blend, stops, c.bands);
      EXPECT_EQ(g.stop_bands, c.landing);
      // n1 shows only the first of its two stops.
      const size_t shown = c.bands == 1 ? 1 : stops.size();
      for (size_t i = 0; i < shown; ++i) {
        EXPECT_EQ(gradient_color(g, c.landing[i]), stops[i].color) << i;
      }
    }
  }
  // Before the first stop's band the first colour, after the last the last.
  EXPECT_EQ(
      band_colors(gradient_of("#f00@30,#00f@70", 11)),
      (std::vector<std::string>{"#ff0000", "#ff0000", "#ff0000", "#ff0000",
                                "#bf0040", "#800080", "#4000bf", "#0000ff",
                                "#0000ff", "#0000ff", "#0000ff"}));
  // The README's example: band 6 is the stop's colour itself.
  EXPECT_EQ(band_colors(gradient_of("#1d4ed8,#f5f5f5,#dc2626", 12))[6],
            "#f5f5f5");
}

TEST(Gradient, StopsTheBandsCannotShow) {
  const struct {
    const char* stops;
    int32_t bands;
    bool mirror;
    const char* says;
    bool reverse = false;
  } cases[] = {
      {"#000,#fff,#f00", 2, false,
       "the 3 colour stops need at least 3 bands, one for each, not 2"},
      {"#000,#fff,#f00", 1, false, "need at least 3 bands"},
      {"#000,#fff,#f00,#00f", 6, true, "need at least 7 bands with --mirror"},
      {"#000,#fff@40,#f00@45", 5, false,
       "stops 2 (#ffffff) and 3 (#ff0000) land on the same band"},
      {"#000@50,#fff@50", 10, false, "land on the same band"},
      // Numbered as typed, not as reversed.
      {"#000,#fff@40,#f00@45", 5, false, "stops 2 (#ffffff) and 3 (#ff0000)",
       true},
  };
  for (const auto& c : cases) {
    RampShape shape;
    shape.mirror = c.mirror;
    shape.reverse = c.reverse;
    try {
      gradient_of(c.stops, c.bands, Blend::rgb, shape);
      ADD_FAILURE() << c.stops << " n" << c.bands << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(c.says));
    }
  }
}

TEST(ReadColorStops, ReadsColoursAndPositions) {
  const std::vector<ColorStop> stops =
      read_color_stops("red,#0f0@12.5,255@40%,SteelBlue@100,navy");
  ASSERT_EQ(stops.size(), 5u);
  const int32_t colors[] = {255, 0xFF00, 255, 0xB48246, 0x800000};
  const std::optional<int64_t> at[] = {
      {}, 12'500'000, 40'000'000, kWholeWay, {}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(stops[i].color, colors[i]) << i;
    EXPECT_EQ(stops[i].at, at[i]) << i;
  }
  EXPECT_EQ(read_color_stops(" red, blue @ 40 ")[1].at, 40'000'000);
  EXPECT_EQ(read_color_stops(" red, blue @ 40 ")[1].color, 0xFF0000);
  EXPECT_EQ(read_color_stops("#000@33.3333334,#fff")[0].at, 33'333'333);
  EXPECT_EQ(read_color_stops("#000@33.3333335,#fff")[0].at, 33'333'334);

  const struct {
    const char* list;
    const char* says;
  } bad[] = {
      {"#000,#fff@40,#f00@30",
       "the stop \"#f00@30\" comes after \"#fff@40\" but stands before it"},
      {"#000@20,#fff,#f00@10", "\"#f00@10\" comes after \"#000@20\""},
      {"#000,#fff@101", "not a percentage from 0 to 100"},
      {"#000,#fff@-5", "not a percentage"},
      {"#000,#fff@", "not a percentage"},
      {"#000,#fff@5.", "not a percentage"},
      {"#000,#fff@1e2", "not a percentage"},
      {"#000,#fff@50@60", "not a percentage"},
      {"#000,bleu", "\"bleu\" is not a colour name; the nearest is \"blue\""},
      {"#000", "2 to 16 colours, not 1"},
  };
  for (const auto& c : bad) {
    try {
      read_color_stops(c.list);
      ADD_FAILURE() << c.list << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(c.says)) << c.list;
    }
  }
}

// From the first colour out to the last and back: the ends the first
// colour, the middle band (odd counts) or two bands (even) the last.
TEST(Gradient, MirrorAndReverse) {
  RampShape mirror;
  mirror.mirror = true;
  RampShape reverse;
  reverse.reverse = true;
  RampShape both = mirror;
  both.reverse = true;
  const struct {
    const char* stops;
    int32_t bands;
    Blend blend;
    RampShape shape;
    std::vector<std::string> colors;
  } cases[] = {
      {"#000,#fff",
       5,
       Blend::rgb,
       mirror,
       {"#000000", "#808080", "#ffffff", "#808080", "#000000"}},
      {"#000,#fff",
       6,
       Blend::rgb,
       mirror,
       {"#000000", "#808080", "#ffffff", "#ffffff", "#808080", "#000000"}},
      {"#000,#fff", 2, Blend::rgb, mirror, {"#000000", "#000000"}},
      {"#000,#fff", 1, Blend::rgb, mirror, {"#000000"}},
      {"#f00,#0f0,#00f",
       5,
       Blend::rgb,
       mirror,
       {"#ff0000", "#00ff00", "#0000ff", "#00ff00", "#ff0000"}},
      {"#f00,#0f0,#00f",
       6,
       Blend::rgb,
       mirror,
       {"#ff0000", "#00ff00", "#0000ff", "#0000ff", "#00ff00", "#ff0000"}},
      // Steps over half the bands: 255 / 2 is 127 a band.
      {"#000,#fff",
       5,
       Blend::steps,
       mirror,
       {"#000000", "#7f7f7f", "#fefefe", "#7f7f7f", "#000000"}},
      {"#000,#fff",
       5,
       Blend::rgb,
       reverse,
       {"#ffffff", "#bfbfbf", "#808080", "#404040", "#000000"}},
      {"#000,#fff",
       4,
       Blend::rgb,
       reverse,
       {"#ffffff", "#aaaaaa", "#555555", "#000000"}},
      // Steps from the end colour: exact there, short of the start.
      {"#000,#fff",
       3,
       Blend::steps,
       reverse,
       {"#ffffff", "#808080", "#010101"}},
      // Positions mirrored: @25 reversed stands at @75.
      {"#000,#fff@25,#f00",
       5,
       Blend::rgb,
       reverse,
       {"#ff0000", "#ff5555", "#ffaaaa", "#ffffff", "#000000"}},
      {"#000,#fff",
       5,
       Blend::rgb,
       both,
       {"#ffffff", "#808080", "#000000", "#808080", "#ffffff"}},
      {"#000,#fff",
       6,
       Blend::rgb,
       both,
       {"#ffffff", "#808080", "#000000", "#000000", "#808080", "#ffffff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stops) + " n" + std::to_string(c.bands));
    EXPECT_EQ(band_colors(gradient_of(c.stops, c.bands, c.blend, c.shape)),
              c.colors);
  }
  const Gradient g = gradient_of("#f00,#0f0,#00f", 7, Blend::rgb, mirror);
  EXPECT_EQ(bands_of_stop(g, 0), (std::vector<int32_t>{0, 6}));
  EXPECT_EQ(bands_of_stop(g, 1), (std::vector<int32_t>{2, 4}));  // 1.5: 2
  EXPECT_EQ(bands_of_stop(g, 2), (std::vector<int32_t>{3}));
  EXPECT_EQ(bands_of_stop(gradient_of("#f00,#00f", 4), 1),
            (std::vector<int32_t>{3}));
}

// The CSS curves at a few points, computed apart from the program: x(s) =
// t solved by bisection in exact rational arithmetic, then y(s).
TEST(Ease, FollowsTheCssCurves) {
  const struct {
    Ease ease;
    double at[5];  // at t = 0.1, 0.25, 0.5, 0.75, 0.9
  } cases[] = {
      {Ease::in,
       {0.01702661, 0.093464651, 0.315356813, 0.621861869, 0.839427846}},
      {Ease::out,
       {0.160572154, 0.378138131, 0.684643187, 0.906535349, 0.98297339}},
      {Ease::in_out, {0.019722454, 0.129161931, 0.5, 0.870838069, 0.980277546}},
      {Ease::linear, {0.1, 0.25, 0.5, 0.75, 0.9}},
  };
  const double ts[] = {0.1, 0.25, 0.5, 0.75, 0.9};
  for (const auto& c : cases) {
    SCOPED_TRACE(ease_name(c.ease));
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(eased(c.ease, ts[i]), c.at[i], 1e-8);
    EXPECT_EQ(eased(c.ease, 0), 0);
    EXPECT_EQ(eased(c.ease, 1), 1);
    double before = 0;
    for (int k = 1; k <= 1000; ++k) {
      const double y = eased(c.ease, k / 1000.0);
      EXPECT_GE(y, before) << k;
      before = y;
    }
  }
}

// Black to white in five bands, each band 255 times the curve's value
// at 0, 1/4, 1/2, 3/4 and 1, rounded; between each pair of stops.
TEST(Ease, ShapesEachBlend) {
  const struct {
    Ease ease;
    const char* stops;
    int32_t bands;
    std::vector<std::string> colors;
  } cases[] = {
      {Ease::in,
       "#000,#fff",
       5,
       {"#000000", "#181818", "#505050", "#9f9f9f", "#ffffff"}},
      {Ease::out,
       "#000,#fff",
       5,
       {"#000000", "#606060", "#afafaf", "#e7e7e7", "#ffffff"}},
      {Ease::in_out,
       "#000,#fff",
       5,
       {"#000000", "#212121", "#808080", "#dedede", "#ffffff"}},
      // Two pairs of stops, each eased: 0 to 255 on bands 0 to 4, back on 4
      // to 8.
      {Ease::in,
       "#000,#fff,#000",
       9,
       {"#000000", "#181818", "#505050", "#9f9f9f", "#ffffff", "#e7e7e7",
        "#afafaf", "#606060", "#000000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ease_name(c.ease));
    RampShape shape;
    shape.ease = c.ease;
    EXPECT_EQ(band_colors(gradient_of(c.stops, c.bands, Blend::rgb, shape)),
              c.colors);
  }
}

TEST(Ease, Names) {
  for (const char* name : {"linear", "in", "out", "in-out"}) {
    Ease ease;
    ASSERT_TRUE(ease_named(name, ease));
    EXPECT_STREQ(ease_name(ease), name);
  }
  Ease ease;
  for (const char* name : {"", "ease-in", "IN", "in_out", "inout"})
    EXPECT_FALSE(ease_named(name, ease)) << name;
}

TEST(Gradient, BlendsThatCannotDoIt) {
  RampShape eased_in;
  eased_in.ease = Ease::in;
  const struct {
    const char* stops;
    Blend blend;
    RampShape shape;
    const char* says;
  } cases[] = {
      {"#000,#fff,#f00", Blend::steps, {}, "more colours need --blend=rgb"},
      {"#000,#fff@40", Blend::steps, {}, "stops with positions need"},
      {"#000,#fff", Blend::steps, eased_in, "--ease needs --blend=rgb"},
      {"-1,#fff", Blend::oklab, {}, "outside 0 to 16777215"},
  };
  for (const auto& c : cases) {
    try {
      gradient_of(c.stops, 10, c.blend, c.shape);
      ADD_FAILURE() << c.stops << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(c.says));
    }
  }
}

}  // namespace
