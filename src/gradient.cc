#include "gradient.h"

#include <algorithm>
#include <cmath>

bool blend_named(std::string_view name, Blend& blend) {
  if (name == "steps")
    blend = Blend::steps;
  else if (name == "rgb")
    blend = Blend::rgb;
  else if (name == "oklab")
    blend = Blend::oklab;
  else
    return false;
  return true;
}

const char* blend_name(Blend blend) {
  switch (blend) {
    case Blend::rgb:
      return "rgb";
    case Blend::oklab:
      return "oklab";
    case Blend::steps:
      break;
  }
  return "steps";
}

Gradient make_gradient(Blend blend, std::vector<int32_t> stops,
                       int32_t band_count) {
  Gradient gradient;
  gradient.blend = blend;
  gradient.ramp = prepare_ramp(stops.front(), stops.back(), band_count);
  gradient.stops = std::move(stops);
  gradient.band_count = band_count;
  return gradient;
}

namespace {

struct Rgb {
  uint8_t red, green, blue;
};

Rgb unpack(int32_t packed) {
  const auto bits = static_cast<uint32_t>(packed);
  return {static_cast<uint8_t>(bits & 0xff),
          static_cast<uint8_t>((bits >> 8) & 0xff),
          static_cast<uint8_t>((bits >> 16) & 0xff)};
}

int32_t pack(const Rgb& c) { return c.red | (c.green << 8) | (c.blue << 16); }

uint8_t mix(uint8_t from, uint8_t to, double t) {
  return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

int32_t blend_two(Blend blend, int32_t from, int32_t to, double t) {
  const Rgb a = unpack(from), b = unpack(to);
  if (blend == Blend::oklab) {
    const OkLab p = oklab_from_srgb(a.red, a.green, a.blue);
    const OkLab q = oklab_from_srgb(b.red, b.green, b.blue);
    Rgb c{};
    srgb_from_oklab(
        {p.l + (q.l - p.l) * t, p.a + (q.a - p.a) * t, p.b + (q.b - p.b) * t},
        c.red, c.green, c.blue);
    return pack(c);
  }
  return pack(
      {mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t)});
}

double linear_from_srgb(uint8_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t srgb_from_linear(double linear) {
  const double c = linear <= 0.0031308
                       ? 12.92 * linear
                       : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
}

}  // namespace

int32_t gradient_color(const Gradient& gradient, int32_t j) {
  if (gradient.blend == Blend::steps) return band_color(gradient.ramp, j);
  const std::vector<int32_t>& stops = gradient.stops;
  const int64_t intervals = static_cast<int64_t>(stops.size()) - 1;
  const int64_t last_band = gradient.band_count - 1;
  if (last_band <= 0 || j <= 0) return stops.front();
  if (j >= last_band) return stops.back();
  // Band j lies at j * intervals / last_band stops along: between stop i
  // and i + 1, exactly on a stop when that is a whole number.
  const int64_t scaled = j * intervals;
  const int64_t i = scaled / last_band;
  const int64_t rest = scaled % last_band;
  if (rest == 0) return stops[static_cast<size_t>(i)];
  return blend_two(gradient.blend, stops[static_cast<size_t>(i)],
                   stops[static_cast<size_t>(i + 1)],
                   static_cast<double>(rest) / static_cast<double>(last_band));
}

OkLab oklab_from_srgb(uint8_t red, uint8_t green, uint8_t blue) {
  const double r = linear_from_srgb(red), g = linear_from_srgb(green),
               b = linear_from_srgb(blue);
  const double l =
      std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m =
      std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s =
      std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

void srgb_from_oklab(const OkLab& lab, uint8_t& red, uint8_t& green,
                     uint8_t& blue) {
  const double l_ = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  const double m_ = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  const double s_ = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  red =
      srgb_from_linear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s);
  green =
      srgb_from_linear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s);
  blue =
      srgb_from_linear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
}
