#include "raster.h"

#include <gtest/gtest.h>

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

TEST(EncodePng, ASmallImage) {
  Image image = make_image(2, 1, 0x123456);
  const std::string png = encode_png(image);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // The IEND chunk and its well-known CRC close every PNG.
  EXPECT_EQ(png.substr(png.size() - 12),
            std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  // The row, unfiltered, stored as it is.
  EXPECT_NE(png.find(std::string("\0\x12\x34\x56\x12\x34\x56", 7)),
            std::string::npos);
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
