#include "raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "png_reader.h"

namespace {

uint32_t at(const Image& image, int x, int y) {
  const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

// Band j's colour in these tests.
uint32_t band_rgb(int32_t j) {
  return 0x010000u * static_cast<uint32_t>(j + 1);
}

// 1 inside, 0 outside, -1 on an edge, where either answer is right.
int inside_convex(const double xs[4], const double ys[4], double x, double y) {
  int sign = 0;
  bool edge = false;
  for (int i = 0; i < 4; ++i) {
    const int k = (i + 1) % 4;
    const double cross =
        (xs[k] - xs[i]) * (y - ys[i]) - (ys[k] - ys[i]) * (x - xs[i]);
    if (std::fabs(cross) < 1e-7) {
      edge = true;
      continue;
    }
    const int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return 0;
    sign = s;
  }
  return edge ? -1 : 1;
}

// From (x, y) to the nearest point of the quadrilateral's edges.
double distance(const double xs[4], const double ys[4], double x, double y) {
  double nearest = HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    const int k = (i + 1) % 4;
    const double ex = xs[k] - xs[i], ey = ys[k] - ys[i];
    const double length = ex * ex + ey * ey;
    const double t =
        length > 0 ? std::clamp(((x - xs[i]) * ex + (y - ys[i]) * ey) / length,
                                0.0, 1.0)
                   : 0;
    nearest =
        std::min(nearest, std::hypot(x - xs[i] - t * ex, y - ys[i] - t * ey));
  }
  return nearest;
}

// Every pixel whose centre lies inside a band gets that band's colour, and
// every pixel whose centre lies outside the stack keeps the ground, whatever
// the stack's slant and however thin its bands.
TEST(PaintStackUnder, EachPixelTakesTheBandAtItsCentre) {
  const struct {
    const char* name;
    double xs[4], ys[4];
    int32_t bands;
  } cases[] = {
      {"one band", {1, 5, 5, 1}, {2, 2, 6, 6}, 1},
      {"four bands, two rows each", {0, 16, 16, 0}, {0, 0, 8, 8}, 4},
      {"hanging below a slanted segment", {1, 30, 30, 1}, {3, 20, 27, 10}, 7},
      {"across a slanted segment", {2, 28, 20, -6}, {4, 17, 33, 20}, 9},
      {"bands a tenth of a pixel", {0, 32, 32, 0}, {4.3, 9.1, 19.1, 14.3}, 100},
      {"upward", {3, 29, 29, 3}, {20, 25, 5, 0}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas = make_canvas(32, 32, 0xabcdef);
    paint_stack_under(canvas, c.xs, c.ys, c.bands, band_rgb);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        uint32_t want = 0xabcdef;
        for (int32_t j = 0; j < c.bands; ++j) {
          const double f0 = 1.0 * j / c.bands, f1 = (j + 1.0) / c.bands;
          const double bx[4] = {c.xs[0] + (c.xs[3] - c.xs[0]) * f0,
                                c.xs[1] + (c.xs[2] - c.xs[1]) * f0,
                                c.xs[1] + (c.xs[2] - c.xs[1]) * f1,
                                c.xs[0] + (c.xs[3] - c.xs[0]) * f1};
          const double by[4] = {c.ys[0] + (c.ys[3] - c.ys[0]) * f0,
                                c.ys[1] + (c.ys[2] - c.ys[1]) * f0,
                                c.ys[1] + (c.ys[2] - c.ys[1]) * f1,
                                c.ys[0] + (c.ys[3] - c.ys[0]) * f1};
          if (inside_convex(bx, by, cx, cy) == 1) want = band_rgb(j);
        }
        const int stack = inside_convex(c.xs, c.ys, cx, cy);
        if (stack == -1 || (stack == 1 && want == 0xabcdef))
          continue;  // on an edge
        EXPECT_EQ(at(canvas.image, x, y), want) << x << "," << y;
      }
  }
}

// A stack thinner than a pixel still shows on the row its middle crosses;
// a stack partly outside is cut off, not written past the image.
TEST(PaintStackUnder, SliversShowAndEdgesClip) {
  Canvas canvas = make_canvas(8, 8, 0);
  const double sx[4] = {0, 8, 8, 0}, sy[4] = {7.3, 7.3, 7.4, 7.4};
  paint_stack_under(canvas, sx, sy, 3, band_rgb);
  for (int x = 0; x < 8; ++x) EXPECT_NE(at(canvas.image, x, 7), 0u) << x;
  const double bx[4] = {-1e300, 1e300, 1e300, -1e300},
               by[4] = {-100, -100, 0.5, 0.5};
  paint_stack_under(canvas, bx, by, 1, band_rgb);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at(canvas.image, x, 0), band_rgb(0));
  EXPECT_EQ(at(canvas.image, 3, 3), 0u);
  const double tx[4] = {6, 7, 7, 6}, ty[4] = {-1e300, -1e300, 1e300, 1e300};
  paint_stack_under(canvas, tx, ty, 2, band_rgb);
  for (int y = 1; y < 7; ++y) EXPECT_NE(at(canvas.image, 6, y), 0u) << y;
}

// Stacks handed over later lie below: a pixel painted once keeps its
// colour, and its colour is asked for once.
TEST(PaintStackUnder, LaterStacksLieBelow) {
  Canvas canvas = make_canvas(10, 10, 0);
  int asked = 0;
  const auto counted = [&](uint32_t rgb) {
    return [&asked, rgb](int32_t) {
      ++asked;
      return rgb;
    };
  };
  const double ax[4] = {0, 6, 6, 0}, ay[4] = {0, 0, 6, 6};
  const double bx[4] = {3, 10, 10, 3}, by[4] = {3, 3, 10, 10};
  paint_stack_under(canvas, ax, ay, 1000, counted(0x111111));
  paint_stack_under(canvas, bx, by, 1000, counted(0x222222));
  paint_stack_under(canvas, bx, by, 1000, counted(0x333333));
  EXPECT_EQ(at(canvas.image, 4, 4), 0x111111u);
  EXPECT_EQ(at(canvas.image, 7, 7), 0x222222u);
  EXPECT_EQ(at(canvas.image, 0, 9), 0u);
  EXPECT_EQ(asked, 36 + 49 - 9);
}

// A strip of rows is passed only where every tile the stack crosses is
// painted: here the first 64 columns are, and the stack reaches past them.
TEST(PaintStackUnder, PaintedStripsArePassedOnlyWhereFull) {
  Canvas canvas = make_canvas(130, kTileRows, 0);
  const double fx[4] = {0, 64, 64, 0},
               fy[4] = {0, 0, 1.0 * kTileRows, 1.0 * kTileRows};
  paint_stack_under(canvas, fx, fy, 1, band_rgb);
  const double sx[4] = {10, 70, 70, 10}, sy[4] = {2, 2, 5, 5};
  paint_stack_under(canvas, sx, sy, 1, [](int32_t) { return 0x00ff00u; });
  EXPECT_EQ(at(canvas.image, 63, 3), band_rgb(0));
  EXPECT_EQ(at(canvas.image, 64, 3), 0x00ff00u);
  EXPECT_EQ(at(canvas.image, 69, 3), 0x00ff00u);
}

// Many overlapping stacks over several strips and words of the canvas:
// each pixel shows the band at its centre of the last stack covering it,
// as if every band had been painted in order.
TEST(PaintStackUnder, ManyStacksAsIfPaintedInOrder) {
  struct Stack {
    double xs[4], ys[4];
    int32_t bands;
  };
  std::vector<Stack> stacks;
  uint32_t seed = 11;
  const auto next = [&seed](double range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 10000 * range / 10000;
  };
  for (int i = 0; i < 300; ++i) {
    const double ax = next(150) - 10, ay = next(60) - 10;
    const double bx = next(150) - 10, by = next(60) - 10;
    const double dx = next(6) - 3, dy = next(12) + 0.5;
    stacks.push_back({{ax, bx, bx + dx, ax + dx},
                      {ay, by, by + dy, ay + dy},
                      static_cast<int32_t>(next(40)) + 1});
  }
  Canvas canvas = make_canvas(130, 40, 0);
  for (auto s = stacks.rbegin(); s != stacks.rend(); ++s)
    paint_stack_under(canvas, s->xs, s->ys, s->bands, band_rgb);
  int checked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 130; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // The last stack covering the centre; none where a later one passes
      // within a pixel of it, whose row there may be a sliver's, shown
      // though no centre is inside.
      int covering = -1;
      for (size_t i = 0; i < stacks.size(); ++i) {
        const int in = inside_convex(stacks[i].xs, stacks[i].ys, cx, cy);
        if (in == 1) covering = static_cast<int>(i);
        if (in != 1 && distance(stacks[i].xs, stacks[i].ys, cx, cy) < 1)
          covering = -1;
      }
      if (covering < 0) continue;
      const Stack& s = stacks[covering];
      const double across = (s.xs[1] - s.xs[0]) * (s.ys[3] - s.ys[0]) -
                            (s.ys[1] - s.ys[0]) * (s.xs[3] - s.xs[0]);
      const double f = ((s.xs[1] - s.xs[0]) * (cy - s.ys[0]) -
                        (s.ys[1] - s.ys[0]) * (cx - s.xs[0])) /
                       across;
      const double band = f * s.bands;
      if (std::fabs(band - std::round(band)) < 1e-6) continue;
      EXPECT_EQ(at(canvas.image, x, y),
                band_rgb(static_cast<int32_t>(std::floor(band))))
          << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 3000);
}

// An independent decoder reads back every pixel, and runs of one colour,
// as bands are, take a small part of the raw size.
TEST(EncodePng, DecodesToTheSamePixels) {
  const struct {
    const char* name;
    int width, height;
    bool noise;
  } cases[] = {
      {"one pixel", 1, 1, false},
      {"one row", 7, 1, true},
      {"bands", 800, 600, false},
      {"noise, larger than a deflate block", 300, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = make_image(c.width, c.height, 0xc8ccd2);
    uint32_t seed = 7;
    for (int y = 0; y < c.height; ++y) {
      if (y % 3 == 0)
        for (int x = 0; x < c.width; ++x)
          image.rgb[(static_cast<size_t>(y) * c.width + x) * 3] =
              static_cast<uint8_t>(y);
    }
    if (c.noise)
      for (uint8_t& byte : image.rgb)
        byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    const std::string png = encode_png(image);
    std::string error;
    const std::optional<Image> read = read_png(png, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->width, c.width);
    EXPECT_EQ(read->height, c.height);
    EXPECT_TRUE(read->rgb == image.rgb);
    if (!c.noise && image.rgb.size() > 10000) {
      EXPECT_LT(png.size(), image.rgb.size() / 20);
    }
  }
}

TEST(Base64, KnownTexts) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.bytes;
}

}  // namespace
