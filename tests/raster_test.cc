#include "raster.h"

#include <gtest/gtest.h>

#include "png_reader.h"

namespace {

uint32_t at(const Image& image, int x, int y) {
  const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST(FillQuad, PixelsWhoseCentresAreInside) {
  Image image = make_image(8, 8, 0x000000);
  const double xs[4] = {1, 5, 5, 1}, ys[4] = {2, 2, 6, 6};
  fill_quad(image, xs, ys, 0xff0000);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(at(image, x, y),
                (x >= 1 && x < 5 && y >= 2 && y < 6) ? 0xff0000u : 0u)
          << x << "," << y;
  // A sliver a tenth of a pixel high still shows, on its row.
  const double sx[4] = {0, 8, 8, 0}, sy[4] = {7.3, 7.3, 7.4, 7.4};
  fill_quad(image, sx, sy, 0x00ff00);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at(image, x, 7), 0x00ff00u) << x;
  // Corners outside the image are cut off, not written past it.
  const double bx[4] = {-100, 100, 100, -100}, by[4] = {-100, -100, 0.5, 0.5};
  fill_quad(image, bx, by, 0x0000ff);
  EXPECT_EQ(at(image, 0, 0), 0x0000ffu);
  EXPECT_EQ(at(image, 3, 3), 0xff0000u);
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
      const double xs[4] = {0, 1.0 * c.width, 1.0 * c.width, 0};
      const double ys[4] = {1.0 * y, 1.0 * y, y + 1.0, y + 1.0};
      if (y % 3 == 0) fill_quad(image, xs, ys, 0x010203u * (y % 85));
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
