// A small raster for the preview of a large drawing: an RGB image the
// bands are painted into, each segment's stack at once, and its PNG text
// for an SVG data: URI. A browser draws one image of two
// million bands at once where two million polygon elements would take it
// minutes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

Image make_image(int width, int height, uint32_t rgb_fill);

// An image painted back to front: stacks of bands are handed over last
// first, and a pixel keeps the colour of the first stack that covers it,
// so that each pixel is painted once and a stack costs its rows and the
// pixels it shows, however many bands it has or stacks lie over it.
inline constexpr int kTileRows = 16;
struct Canvas {
  Image image;
  // For each row, a bit for each pixel, set once painted: a row of 800
  // pixels is 13 words, which find the unpainted pixels of a span at once.
  std::vector<uint64_t> painted;
  size_t row_words = 0;
  // Pixels not painted yet in each tile of kTileRows rows by one word, so
  // that a stack passes a painted strip at once.
  std::vector<int> unpainted_in_tile;
};

Canvas make_canvas(int width, int height, uint32_t rgb_ground);

// Paints, where nothing is painted yet, the stack of `bands` bands of equal
// thickness between its top edge, corners 0 to 1, and its bottom edge,
// corners 3 to 2 (xs[i], ys[i] in pixels, a convex quadrilateral): each
// pixel whose centre lies inside takes rgb_of_band(j) (0xRRGGBB) of the
// band j at that centre. A stack thinner than a pixel still covers the
// pixels its middle crosses, so that thin stacks show.
void paint_stack_under(Canvas& canvas, const double xs[4], const double ys[4],
                       int32_t bands,
                       const std::function<uint32_t(int32_t)>& rgb_of_band);

// The image as a PNG file: 8-bit RGB, no interlace, no filter, deflated.
std::string encode_png(const Image& image);

std::string base64(const std::string& bytes);
