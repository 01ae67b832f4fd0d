// The colours of the bands beyond the classic whole-number steps: colour
// stops blended in RGB or in the perceptual OKLab space, each band's
// colour computed from its position, so that the first and last bands get
// the first and last stop exactly.
//
// Colours are packed as the exchange file packs them, red + green * 256 +
// blue * 65536.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "color_ramp.h"

enum class Blend {
  steps,  // the classic ramp: one whole-number step per component
  rgb,    // each component interpolated and rounded
  oklab,  // interpolated in OKLab, back to 8-bit sRGB, rounded and clamped
};

// "steps", "rgb" or "oklab"; false for any other text.
bool blend_named(std::string_view name, Blend& blend);
const char* blend_name(Blend blend);

struct Gradient {
  Blend blend = Blend::steps;
  // At least two, spread evenly over the bands: stop i at band position
  // i * (band_count - 1) / (stops - 1).
  std::vector<int32_t> stops;
  ColorRamp ramp;  // for Blend::steps, from the first stop to the last
  int32_t band_count = 1;
};

Gradient make_gradient(Blend blend, std::vector<int32_t> stops,
                       int32_t band_count);

// The packed colour of band `j` (0-based).
int32_t gradient_color(const Gradient& gradient, int32_t j);

// A colour in OKLab, from and to 8-bit sRGB components.
struct OkLab {
  double l, a, b;
};
OkLab oklab_from_srgb(uint8_t red, uint8_t green, uint8_t blue);
// Rounded to 8 bits per component and clamped to 0 .. 255.
void srgb_from_oklab(const OkLab& lab, uint8_t& red, uint8_t& green,
                     uint8_t& blue);
