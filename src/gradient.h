// The colours of the bands beyond the classic whole-number steps: colour
// stops, each landing on the band nearest its place and giving that band
// exactly its colour, blended between them in RGB or in the perceptual
// OKLab space, along a straight or an eased curve; the ramp reversed, or
// mirrored so that it runs out to the end colour and back.
//
// Colours are packed as the exchange file packs them, red + green * 256 +
// blue * 65536.
#pragma once

#include <cstdint>
#include <optional>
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

// How a blend moves from one stop to the next: CSS's timing curves.
enum class Ease {
  linear,  // evenly
  in,      // slowly at first: cubic-bezier(0.42, 0, 1, 1)
  out,     // slowly at the end: cubic-bezier(0, 0, 0.58, 1)
  in_out,  // slowly at both ends: cubic-bezier(0.42, 0, 0.58, 1)
};

// "linear", "in", "out" or "in-out"; false for any other text.
bool ease_named(std::string_view name, Ease& ease);
const char* ease_name(Ease ease);

// The share of the way from one stop's colour to the next at `t` of the
// way between their bands (0 to 1), as the curve has it.
double eased(Ease ease, double t);

// Positions are in millionths of a percent: 100 % is the last band.
inline constexpr int64_t kWholeWay = 100'000'000;

struct ColorStop {
  int32_t color = 0;
  // From 0 (the first band) to kWholeWay (the last); none: spread evenly
  // between the stops around it, the first and last at the ends.
  std::optional<int64_t> at;
};

// Stops of these colours without positions: spread evenly.
std::vector<ColorStop> evenly_spread(const std::vector<int32_t>& colors);

inline constexpr size_t kMostStops = 16;

// Reads a stop list as --colors gives it: "C1,C2@30,C3", each colour as
// read_color reads it, with an optional position in percent ("@30",
// "@12.5", "@40%"). Throws a usage RunError naming the stop that cannot be
// read, whose position is outside 0 to 100 or before an earlier stop's,
// and for fewer than 2 or more than kMostStops stops.
std::vector<ColorStop> read_color_stops(std::string_view list);

// What the options make of the ramp beyond its stops and blend.
struct RampShape {
  Ease ease = Ease::linear;
  bool mirror = false;   // out to the last stop and back again
  bool reverse = false;  // the stops in reverse order, positions mirrored
};

struct Gradient {
  Blend blend = Blend::steps;
  RampShape shape;
  // At least two, in the order the ramp runs (reversed already), each on
  // its band of the ramp: stop_bands ascending, the first 0, the last
  // ramp_bands - 1 unless the positions put them elsewhere.
  std::vector<int32_t> stops;
  std::vector<int32_t> stop_bands;
  ColorRamp ramp;  // for Blend::steps, from the first stop to the last
  int32_t band_count = 1;
  // The bands the ramp runs over: all of them, or the first half (the
  // middle band with it) when mirrored.
  int32_t ramp_bands = 1;
};

// Lands each stop on the band nearest its position, a stop half-way
// between two bands on the later one. Throws a usage RunError when the
// blend cannot give what is asked: more than two stops or positions
// stepped, an eased steps blend, a blended colour outside 0 to 16777215,
// three or more stops on fewer bands than stops (n1 with two stops stays
// the first colour), or two stops on the same band.
Gradient make_gradient(Blend blend, const std::vector<ColorStop>& stops,
                       int32_t band_count, RampShape shape = {});

// The packed colour of band `j` (0-based).
int32_t gradient_color(const Gradient& gradient, int32_t j);

// The bands of the whole stack stop `i` lands on: one, or two when
// mirrored (the same one for a stop on the middle band).
std::vector<int32_t> bands_of_stop(const Gradient& gradient, size_t i);

// A colour in OKLab, from and to 8-bit sRGB components.
struct OkLab {
  double l, a, b;
};
OkLab oklab_from_srgb(uint8_t red, uint8_t green, uint8_t blue);
// Rounded to 8 bits per component and clamped to 0 .. 255.
void srgb_from_oklab(const OkLab& lab, uint8_t& red, uint8_t& green,
                     uint8_t& blue);
