// A small raster for the preview of a large drawing: an RGB image the
// bands are painted into, one filled quadrilateral each, in output order,
// and its PNG text for an SVG data: URI. A browser draws one image of two
// million bands at once where two million polygon elements would take it
// minutes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

Image make_image(int width, int height, uint32_t rgb_fill);

// Fills the convex quadrilateral with corners (xs[i], ys[i]), in pixels,
// with `rgb` (0xRRGGBB): every pixel whose centre lies inside. A sliver
// thinner than a pixel still covers the pixels its middle crosses, so that
// thin bands show.
void fill_quad(Image& image, const double xs[4], const double ys[4],
               uint32_t rgb);

// The image as a PNG file: 8-bit RGB, no interlace, no filter, deflated.
std::string encode_png(const Image& image);

std::string base64(const std::string& bytes);
