// The stops' landing in exact integer arithmetic, so that a tie is a real
// tie; the curves solved for their x by Newton's method, as browsers do;
// the blends per pair of stops.
#include "gradient.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "color_text.h"
#include "message.h"
#include "number_reader.h"

// Turns a list of colours, each with an optional position, into one colour for each band of a
// stack. The stops come from read_color_stops, which parses the option's text, or from
// evenly_spread, which wraps plain colours. make_gradient checks them against the blend, the ease
// and the number of bands, and fixes the band each stop lands on. gradient_color and bands_of_stop
// only read that finished Gradient, so it has to be made first. The rest converts names to and
// from enumerators and mixes two colours in sRGB or OkLab.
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

// Tries each blend through blend_name, so the spellings stand in one place; a new blend must join
// this list too or its name is not found. On false, `blend` keeps its value.
bool blend_named(std::string_view name, Blend& blend) {
  for (const Blend b : {Blend::steps, Blend::rgb, Blend::oklab})
    if (name == blend_name(b)) {
      blend = b;
      return true;
    }
  return false;
}

const char* ease_name(Ease ease) {
  switch (ease) {
    case Ease::in:
      return "in";
    case Ease::out:
      return "out";
    case Ease::in_out:
      return "in-out";
    case Ease::linear:
      break;
  }
  return "linear";
}

bool ease_named(std::string_view name, Ease& ease) {
  for (const Ease e : {Ease::linear, Ease::in, Ease::out, Ease::in_out})
    if (name == ease_name(e)) {
      ease = e;
      return true;
    }
  return false;
}

namespace {

// One coordinate of a CSS timing curve, from (0, 0) through the control
// points p1 and p2 to (1, 1), at the curve's parameter s.
double bezier(double p1, double p2, double s) {
  const double r = 1 - s;
  return 3 * p1 * s * r * r + 3 * p2 * s * s * r + s * s * s;
}

// The derivative of bezier by s, which Newton's step divides by. With p1 = 0, as in the x of the
// out curve, it is 0 at s = 0.
double bezier_slope(double p1, double p2, double s) {
  const double r = 1 - s;
  return 3 * p1 * r * r + 6 * (p2 - p1) * s * r + 3 * (1 - p2) * s * s;
}

// The curve's y where its x is t: x grows with s, so a bisection always
// finds s; Newton's steps usually get there first.
double curve_at(double x1, double y1, double x2, double y2, double t) {
  // The curve's x stays near the diagonal, so t itself is a close first guess. For in-out at t =
  // 0.5 it is already right: x(0.5) = 0.1575 + 0.2175 + 0.125 = 0.5, and y is 0.5 as well.
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double error = bezier(x1, x2, s) - t;
    if (std::fabs(error) < 1e-12) return bezier(y1, y2, s);
    const double slope = bezier_slope(x1, x2, s);
    // Dividing by a nearly flat slope would throw s far outside 0 to 1, so the bisection takes
    // over.
    if (std::fabs(slope) < 1e-6) break;
    s -= error / slope;
  }
  // Starts afresh from the whole interval and drops whatever Newton reached. Sixty halvings leave
  // a width of 2^-60, finer than doubles near 1 can tell apart. It relies on x1 and x2 lying in 0
  // to 1, which keeps x growing with s.
  double low = 0, high = 1;
  s = t;
  for (int i = 0; i < 60; ++i) {
    if (bezier(x1, x2, s) < t)
      low = s;
    else
      high = s;
    s = (low + high) / 2;
  }
  return bezier(y1, y2, s);
}

}  // namespace

double eased(Ease ease, double t) {
  // The ends come back exactly, without a solver's error, and values outside 0 to 1 pass through
  // unchanged.
  if (t <= 0 || t >= 1) return t;
  switch (ease) {
    case Ease::in:
      // The control points here and below are those of the CSS keywords ease-in, ease-out and
      // ease-in-out.
      return curve_at(0.42, 0, 1, 1, t);
    case Ease::out:
      return curve_at(0, 0, 0.58, 1, t);
    case Ease::in_out:
      return curve_at(0.42, 0, 0.58, 1, t);
    case Ease::linear:
      break;
  }
  return t;
}

// A stop without a position gets its share of the way later, in places_of.
std::vector<ColorStop> evenly_spread(const std::vector<int32_t>& colors) {
  std::vector<ColorStop> stops;
  stops.reserve(colors.size());
  for (const int32_t color : colors) stops.push_back({color, std::nullopt});
  return stops;
}

namespace {

std::string shown_stop(std::string_view text) { return quoted_text(text, 60); }

// Without the spaces around it: "red, blue" reads as CSS does.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "30", "12.5" or "40%", in percent, to millionths; false for anything
// else or beyond 100. Decimals past the sixth are rounded, half up.
bool read_percent(std::string_view text, int64_t& at) {
  // The sign is optional, so "40" and "40%" read alike. `at` is written only on success.
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  const size_t point = std::min(text.find('.'), text.size());
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point < text.size() ? text.substr(point + 1) : std::string_view();
  // Three digits at most keep stoll far from overflow. A missing whole part (".5") and a point
  // with nothing after it ("5.") are both refused.
  if (whole.empty() || whole.size() > 3 ||
      (point < text.size() && decimals.empty()))
    return false;
  const auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), is_digit);
  };
  // This also refuses signs, a second point and inner spaces, as in "-5" or "40 %".
  if (!digits(whole) || !digits(decimals)) return false;
  int64_t value = std::stoll(std::string(whole));
  // Appends exactly six decimals, with zeros for those not given: "12.5" becomes 12500000.
  for (size_t i = 0; i < 6; ++i)
    value = value * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  if (decimals.size() > 6 && decimals[6] >= '5') ++value;
  // Tested after rounding, so "100.0000004" still counts as 100 while "100.0000005" is refused.
  if (value > kWholeWay) return false;
  at = value;
  return true;
}

}  // namespace

std::vector<ColorStop> read_color_stops(std::string_view list) {
  std::vector<ColorStop> stops;
  std::vector<std::string_view> texts;
  // The condition is <= so that an empty list, or the nothing after a last comma, is still read as
  // an item and put to read_color instead of being skipped silently.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view item = trimmed(list.substr(start, comma - start));
    start = comma + 1;
    // Splits at the first @; a second one stays in the position's text, where read_percent refuses
    // it.
    const size_t at = std::min(item.find('@'), item.size());
    const std::string_view color_text = trimmed(item.substr(0, at));
    ColorStop stop;
    if (!read_color(color_text, stop.color))
      throw UsageError("--colors: " + shown_stop(color_text) + " " +
                       not_a_color(color_text));
    if (at < item.size()) {
      int64_t position = 0;
      if (!read_percent(trimmed(item.substr(at + 1)), position))
        throw UsageError("--colors: the position of " + shown_stop(item) +
                         " is not a percentage from 0 to 100, such as @30 "
                         "or @12.5");
      // Looks back past stops without a position to the nearest one that has one; those before it
      // are already in order. Equal positions pass here, and make_gradient decides whether they
      // share a band.
      for (size_t i = stops.size(); i-- > 0;)
        if (stops[i].at) {
          if (*stops[i].at > position)
            throw UsageError("--colors: the stop " + shown_stop(item) +
                             " comes after " + shown_stop(texts[i]) +
                             " but stands before it; positions must not go "
                             "backwards");
          break;
        }
      stop.at = position;
    }
    stops.push_back(stop);
    // Kept in step with `stops`, so that a later error can quote the earlier item as it was typed.
    texts.push_back(item);
  }
  if (stops.size() < 2 || stops.size() > kMostStops)
    throw UsageError("--colors takes 2 to " + std::to_string(kMostStops) +
                     " colours, not " + std::to_string(stops.size()));
  return stops;
}

namespace {

// Where stop k stands, as the fraction numerator / denominator of
// kWholeWay: its own position, or its share of the way between the
// positioned stops around it, the ends at 0 and kWholeWay.
struct Place {
  int64_t numerator, denominator;
};

// Needs at least one stop, as `last` is size() - 1. Positions must already be in ascending order.
std::vector<Place> places_of(const std::vector<ColorStop>& stops) {
  const size_t last = stops.size() - 1;
  const auto fixed = [&](size_t k) -> std::optional<int64_t> {
    if (stops[k].at) return stops[k].at;
    // An end without a position is fixed all the same, so the search for the next fixed stop below
    // always finds one.
    if (k == 0) return 0;
    if (k == last) return kWholeWay;
    return std::nullopt;
  };
  std::vector<Place> places;
  size_t before = 0;  // the last fixed stop so far
  for (size_t k = 0; k <= last; ++k) {
    if (fixed(k)) {
      places.push_back({*fixed(k), 1});
      before = k;
      continue;
    }
    // Shares the gap evenly: for stops at 0, 20%, none and 100%, the third has span 2 and becomes
    // (2 * 20000000 + 80000000) / 2, which is 60%. The division is left undone to keep the place
    // exact.
    size_t after = k + 1;
    while (!fixed(after)) ++after;
    const auto span = static_cast<int64_t>(after - before);
    const int64_t from = *fixed(before), to = *fixed(after);
    places.push_back(
        {from * span + (to - from) * static_cast<int64_t>(k - before), span});
  }
  return places;
}

// The band nearest `place` on a ramp of `bands` bands; half-way goes to
// the later band. At most 16 * 10^8 * 2^31 * 2: within 63 bits.
int32_t landing_band(const Place& place, int32_t bands) {
  // Adding half the divisor before the whole-number division rounds to the nearest band. Half-way
  // on 10 bands is 4.5: (2 * 50000000 * 9 + 100000000) / 200000000 = 5. With one band the result
  // is 0 for any place.
  const int64_t scale = place.denominator * kWholeWay;
  const int64_t twice = 2 * place.numerator * (bands - 1) + scale;
  return static_cast<int32_t>(twice / (2 * scale));
}

std::string stop_words(size_t k, int32_t color) {
  return std::to_string(k + 1) + " (" + hex_color(color) + ")";
}

}  // namespace

// Throws UsageError for settings that do not fit together. In what it returns, stop_bands rises
// strictly unless the ramp is a single band; gradient_color's search and division depend on that.
Gradient make_gradient(Blend blend, const std::vector<ColorStop>& stops,
                       int32_t band_count, RampShape shape) {
  const bool positioned = std::any_of(stops.begin(), stops.end(),
                                      [](const ColorStop& s) { return s.at; });
  if (blend == Blend::steps && stops.size() > 2)
    throw UsageError(
        "--blend=steps steps from one colour to another: more colours need "
        "--blend=rgb or --blend=oklab");
  if (blend == Blend::steps && positioned)
    throw UsageError(
        "--blend=steps steps evenly: stops with positions need --blend=rgb "
        "or --blend=oklab");
  if (blend == Blend::steps && shape.ease != Ease::linear)
    throw UsageError(
        "--blend=steps steps evenly: --ease needs --blend=rgb or "
        "--blend=oklab");
  // The rgb and oklab blends take a colour apart into three bytes, so it has to fit in 24 bits.
  // The steps blend hands its colours to prepare_ramp and sets no range here.
  if (blend != Blend::steps)
    for (const ColorStop& stop : stops)
      if (stop.color < 0 || stop.color > 0xFFFFFF)
        throw UsageError("the colour " + std::to_string(stop.color) +
                         " is outside 0 to 16777215, which the " +
                         blend_name(blend) + " blend needs");

  Gradient gradient;
  gradient.blend = blend;
  gradient.shape = shape;
  gradient.band_count = band_count;
  // Half the bands, rounded up: 7 bands give a ramp of 4 with the middle one shown once, 6 give 3
  // with the two middle bands alike. This form cannot overflow, as adding 1 before halving could.
  gradient.ramp_bands =
      shape.mirror ? band_count / 2 + band_count % 2 : band_count;
  // A copy, since the messages below need `stops` in the user's order.
  std::vector<ColorStop> ordered = stops;
  if (shape.reverse) {
    std::reverse(ordered.begin(), ordered.end());
    // Positions are measured from the other end now: 30% becomes 70%. Together with the reversed
    // order they ascend again.
    for (ColorStop& stop : ordered)
      if (stop.at) *stop.at = kWholeWay - *stop.at;
  }
  const auto count = static_cast<int32_t>(ordered.size());
  // Two stops are let through even on a ramp of one band. With a mirror, 3 stops need 5 bands, as
  // 5 is the smallest count whose rounded-up half is 3.
  if (count > 2 && gradient.ramp_bands < count) {
    const int32_t needed = shape.mirror ? 2 * count - 1 : count;
    throw UsageError("the " + std::to_string(count) +
                     " colour stops need at least " + std::to_string(needed) +
                     " bands" + (shape.mirror ? " with --mirror" : "") +
                     ", one for each, not " + std::to_string(band_count) +
                     " (n" + std::to_string(needed) + " or more)");
  }
  const std::vector<Place> places = places_of(ordered);
  for (size_t k = 0; k < ordered.size(); ++k) {
    gradient.stops.push_back(ordered[k].color);
    gradient.stop_bands.push_back(landing_band(places[k], gradient.ramp_bands));
    // Comparing neighbours is enough, because landing bands never go backwards. A ramp of one band
    // is exempt: both stops land on band 0 there, which is no mistake of the user's.
    if (k > 0 && gradient.ramp_bands > 1 &&
        gradient.stop_bands[k] == gradient.stop_bands[k - 1]) {
      // Named as the user numbers them, before any reversal.
      size_t first = k - 1, second = k;
      // Of three reversed stops, k = 1 compares the user's third and second; this gives indices 1
      // and 2, so the message names stops 2 and 3 in the order they were typed.
      if (shape.reverse)
        first = ordered.size() - 1 - k, second = ordered.size() - k;
      throw UsageError(
          "--colors: stops " + stop_words(first, stops[first].color) + " and " +
          stop_words(second, stops[second].color) +
          " land on the same band; set them further apart or use more bands");
    }
  }
  // Built from the two end stops after any reversal. Only the steps blend reads it, in
  // gradient_color.
  gradient.ramp = prepare_ramp(gradient.stops.front(), gradient.stops.back(),
                               gradient.ramp_bands);
  return gradient;
}

namespace {

struct Rgb {
  uint8_t red, green, blue;
};

Rgb unpack(int32_t packed) {
  const uint32_t rgb = rgb_of_packed(packed);
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}

int32_t pack(const Rgb& c) {
  return packed_of_rgb((uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) |
                       c.blue);
}

// The difference is taken as int, so falling components work: 200 to 100 at 0.25 gives 175. With t
// in 0 to 1 the result stays within a byte.
uint8_t mix(uint8_t from, uint8_t to, double t) {
  return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

// The rgb blend mixes the encoded sRGB components as they are, without making them linear.
// Half-way from black to white it gives 128 in each component, where the oklab blend gives 99.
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

// The sRGB decoding curve: a straight piece near black, a power above it. srgb_from_linear is its
// inverse.
double linear_from_srgb(uint8_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t srgb_from_linear(double linear) {
  const double c = linear <= 0.0031308
                       ? 12.92 * linear
                       : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  // A straight line in OkLab can leave the sRGB range between two colours inside it. Clamping
  // before the cast keeps such a component at 0 or 255 instead of letting it wrap round. Negative
  // values took the straight piece above, so pow never gets one.
  return static_cast<uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
}

// The band of the ramp that band j of the stack shows: mirrored, the
// second half runs the first backwards.
int32_t ramp_band(const Gradient& gradient, int32_t j) {
  // With 7 bands and a ramp of 4, band 4 shows ramp band 2 and band 6 shows ramp band 0.
  if (gradient.shape.mirror && j >= gradient.ramp_bands)
    return gradient.band_count - 1 - j;
  return j;
}

}  // namespace

int32_t gradient_color(const Gradient& gradient, int32_t j) {
  j = ramp_band(gradient, j);
  if (gradient.blend == Blend::steps) return band_color(gradient.ramp, j);
  const std::vector<int32_t>& stops = gradient.stops;
  const std::vector<int32_t>& bands = gradient.stop_bands;
  // Bands outside the stops keep the nearest end's colour. These two returns also guarantee that
  // the search below finds a stop with another after it, so bands[i + 1] exists.
  if (j <= bands.front()) return stops.front();
  if (j >= bands.back()) return stops.back();
  // Between stop i's band and the next: on it, its colour exactly.
  const size_t i = static_cast<size_t>(
      std::upper_bound(bands.begin(), bands.end(), j) - bands.begin() - 1);
  if (bands[i] == j) return stops[i];
  // Measured between the bands the stops landed on, not their percentages: with stops on bands 0
  // and 4, band 1 has t = 0.25.
  const double t = static_cast<double>(j - bands[i]) /
                   static_cast<double>(bands[i + 1] - bands[i]);
  // The ease applies to each pair of stops by itself, so it starts anew at every stop.
  return blend_two(gradient.blend, stops[i], stops[i + 1],
                   eased(gradient.shape.ease, t));
}

// `i` counts in the gradient's own order, after any reversal, and one past the end makes at()
// throw. With 7 mirrored bands a stop on band 1 gives 1 and 5, while one on the middle band 3 is
// its own twin and is listed once.
std::vector<int32_t> bands_of_stop(const Gradient& gradient, size_t i) {
  const int32_t band = gradient.stop_bands.at(i);
  const int32_t twin = gradient.band_count - 1 - band;
  if (!gradient.shape.mirror || twin == band) return {band};
  return {band, twin};
}

// Goes from linear light to three cone responses, takes their cube roots and combines those into
// lightness and two colour axes. The weights of each response add up to 1, so white gives 1 for
// all three and greys have a and b close to 0.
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

// Undoes oklab_from_srgb step by step with the inverse matrices, so the constants of the two
// functions belong together and must change together.
void srgb_from_oklab(const OkLab& lab, uint8_t& red, uint8_t& green,
                     uint8_t& blue) {
  const double l_ = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  const double m_ = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  const double s_ = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  // Cubing undoes the cube roots and keeps the sign, which matters for mixed colours outside the
  // sRGB range.
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  red =
      srgb_from_linear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s);
  green =
      srgb_from_linear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s);
  blue =
      srgb_from_linear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
}
