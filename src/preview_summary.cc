// Numbers are written as a reader checks them against the settings: at
// most six decimals, colours as the packed number and its #rrggbb.
#include "preview_summary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "color_text.h"
#include "message.h"
#include "outline.h"
#include "preview.h"
#include "shape_output.h"
#include "side_bands.h"

namespace {

// At most six decimals, none that are zeros at the end: 333.333333, 15.
std::string decimal_words(double value) {
  // The longest finite double takes a sign, 309 digits, a point and six decimals, 317 characters
  // and the terminator, so 400 bytes hold it.
  char text[400];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string words = text;
  // Too small for six decimals to show three figures, yet not nothing.
  if (value != 0 && std::fabs(value) < 1e-3) {
    // Three significant figures in place of six decimals: 0.00012345 gives 0.000123, and
    // 0.00000015 gives 1.5e-07 where six decimals would print zeros.
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  // The zeros are stripped only after a point, so that a text without one, such as inf, stays
  // whole. The point also ends the loop: 100.000000 shrinks to 100. and then to 100, its own zeros
  // kept.
  if (words.find('.') != std::string::npos) {
    while (words.back() == '0') words.pop_back();
    if (words.back() == '.') words.pop_back();
  }
  // Only negative zero gets here as "-0", since small negative values have left through the branch
  // above.
  return words == "-0" ? "0" : words;
}

}  // namespace

// Empty means there is nothing to tell. The check compares the colour the ramp reaches on its last
// band with the end colour, channel by channel.
std::string steps_note(const Plan& plan) {
  // Mirrored, the ramp ends on its middle band and runs back; reversed, it
  // runs toward the start colour, which end_color then holds.
  const int32_t ramp_bands = plan.gradient.ramp_bands;
  const bool mirror = plan.gradient.shape.mirror;
  // At least two bands, because the step below divides by ramp_bands - 1.
  if (plan.gradient.blend != Blend::steps || ramp_bands < 2) return "";
  const int32_t first = plan_color(plan, 0);
  const int32_t last = plan_color(plan, ramp_bands - 1);
  const int32_t end = plan.end_color;
  const auto in_range = [](int32_t c) { return c >= 0 && c <= 0xFFFFFF; };
  // A colour outside 24 bits has no three channels to compare, so no note is made.
  if (!in_range(first) || !in_range(end)) return "";
  // Whole steps always leave up to one step's change out; more than that
  // is the rounding showing.
  bool short_of_end = false;
  // One channel is enough. From 0 to 255 over 8 bands the step is 255 / 7 = 36 and the ramp
  // reaches 252: 3 left is within a step, so no note. Over 100 bands the step is 2 and it reaches
  // 198: 57 left is more than a step. Both sides are absolute, as a falling channel has a negative
  // step.
  for (const int shift : {0, 8, 16}) {
    const int32_t from = (first >> shift) & 0xff;
    const int32_t to = (end >> shift) & 0xff;
    const int32_t reached = (last >> shift) & 0xff;
    const int32_t step = (to - from) / (ramp_bands - 1);
    short_of_end = short_of_end || std::abs(to - reached) > std::abs(step);
  }
  if (!short_of_end) return "";
  const std::string reaches = "; --blend=rgb reaches " + hex_color(end);
  const std::string bands = "with " + std::to_string(plan.band_count) +
                            (mirror ? " bands mirrored" : " bands") +
                            " the steps ";
  // Equal first and last colours mean that every channel's step was cut to 0, as from 86 to 255
  // over 200 bands: 169 / 199.
  if (first == last)
    return bands + "are 0, so every band is " + hex_color(first) + reaches;
  return bands + (mirror ? "turn back at " : "end at ") + hex_color(last) +
         ", short of " + hex_color(end) + reaches;
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool shows_stops(const Plan& plan) {
  const Gradient& gradient = plan.gradient;
  if (gradient.blend == Blend::steps) return false;  // two, not exact
  // Relies on stop_bands not being empty. On a ramp of 8 bands, two stops on bands 0 and 7 are not
  // listed, but on 0 and 5 they are.
  return gradient.stops.size() > 2 || gradient.stop_bands.front() != 0 ||
         gradient.stop_bands.back() != gradient.ramp_bands - 1;
}

std::string blend_words(const Plan& plan) {
  const Gradient& gradient = plan.gradient;
  std::string words = std::string(blend_name(gradient.blend)) + " blend";
  if (gradient.shape.ease != Ease::linear)
    words += std::string(" eased ") + ease_name(gradient.shape.ease);
  if (gradient.shape.reverse) words += ", reversed";
  if (gradient.shape.mirror) words += ", mirrored";
  return words;
}

std::string stop_band_words(const Plan& plan, size_t i) {
  std::string words;
  // Bands count from 0 in the plan and from 1 in the text: 2 and 8 become "3, 9".
  for (const int32_t band : bands_of_stop(plan.gradient, i))
    words += (words.empty() ? "" : ", ") + std::to_string(band + 1);
  return words;
}

std::string direction_words(const Plan& plan) {
  std::string side;
  // Worked out first because both the filled and the plain wording use it; it stays empty without
  // a side.
  if (plan.side) {
    switch (*plan.side) {
      case Side::left:
      case Side::right:
        side = std::string("on the ") + side_name(*plan.side) + " of each path";
        break;
      case Side::inside:
      case Side::outside:
        side = std::string(side_name(*plan.side)) + " each outline";
        break;
    }
  }
  if (plan.fill) {
    std::string words =
        "closed outlines filled at " + decimal_words(plan.angle) + " degrees";
    // For open paths a side takes precedence over perpendicular, and that over the sign of the
    // height, the same order as without a fill below.
    if (plan.side) return words + ", open paths banded " + side;
    return words + ", open paths " +
           (plan.perpendicular     ? "across their segments"
            : plan.band_height < 0 ? "upward"
                                   : "hanging down");
  }
  if (plan.side) return side;
  if (plan.perpendicular) return "across the segments";
  return plan.band_height < 0 ? "upward" : "hanging down";
}

// The end colours come from plan_color and not from the stops, so the line tells what is painted,
// including where whole steps fall short of the end colour.
std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture) {
  const std::string dropped =
      plural(records.other_lines, "other line", "other lines") + " dropped";
  const std::string drawn = "; picture in " + quoted_text(picture);
  // Returns before any colour or shape is worked out, as there is nothing to band.
  if (records.segments.empty()) return "no line records; " + dropped + drawn;
  const int32_t band_count = plan.band_count;
  // The sign only chooses between upward and hanging down, which direction_words tells, so sizes
  // are given without it.
  const double height = std::fabs(plan.band_height);
  const Gradient& gradient = plan.gradient;
  const std::vector<int32_t>& stops = gradient.stops;
  // Mirrored, the ramp's far end is its middle band.
  std::string colours = "colours " + color_words(plan_color(plan, 0)) + " to " +
                        color_words(plan_color(plan, gradient.ramp_bands - 1)) +
                        (gradient.shape.mirror ? " and back" : "");
  if (shows_stops(plan)) {
    colours += " through " + std::to_string(stops.size()) + " stops (";
    for (size_t i = 0; i < stops.size(); ++i)
      colours += (i ? ", " : "") + hex_color(stops[i]) + " on band" +
                 (gradient.shape.mirror && bands_of_stop(gradient, i).size() > 1
                      ? "s "
                      : " ") +
                 stop_band_words(plan, i);
    colours += ")";
  }
  if (shape_mode(plan)) {
    const ShapeCounts counts = count_shapes(records.segments);
    std::string summary =
        plural(records.segments.size(), "line record", "line records") +
        " -> " + plural(counts.outlines, "closed outline", "closed outlines") +
        " (" + plural(counts.holes, "hole", "holes") + "), " +
        plural(counts.open_paths, "open path", "open paths") + "; " +
        plural(band_count, "band", "bands") + ", ";
    // With a fill and no open path, no band takes its depth from the height, so it is left out
    // here and the closing note says why.
    if (!plan.fill || counts.open_paths)
      summary += "each band " + decimal_words(height) + " units " +
                 (plan.fill ? "deep on the open paths, " : "deep, ");
    summary += colours + ", " + blend_name(plan.gradient.blend) + " blend, " +
               direction_words(plan) + "; " + dropped + drawn;
    if (plan.fill)
      summary += counts.open_paths
                     ? "; h sets only the open paths' bands: a fill's bands "
                       "share its outline's extent"
                     : "; h is not used: a fill's bands share its outline's "
                       "extent";
    return summary;
  }
  // The unit's singular is chosen by the printed text, not the number, so a height that rounds to
  // "1" reads "1 unit". The total is height times bands: 15 by 8 gives 120.
  std::string summary =
      plural(records.segments.size(), "line record", "line records") + " -> " +
      plural(band_count, "band", "bands") + " each, each band " +
      decimal_words(height) +
      (decimal_words(height) == "1" ? " unit" : " units") + " high, " +
      decimal_words(height * band_count) + " in all, " + colours + ", " +
      blend_words(plan) + ", " + direction_words(plan) + "; " + dropped + drawn;
  const std::string vertical = vertical_words(records.segments, plan);
  if (!vertical.empty()) summary += "; " + vertical;
  return summary;
}

std::string vertical_words(const std::vector<Segment>& segments,
                           const Plan& plan) {
  if (plan.perpendicular) return "";
  // A fill leaves hanging bands to the paths that are not closed.
  std::vector<bool> filled(segments.size(), false);
  if (plan.fill) {
    // A path covers a run of places in outlines.order, which holds the segments' indexes; marking
    // through it puts each flag at the segment's place in the input.
    const Outlines outlines = join_outlines(segments);
    for (const Path& path : outlines.paths)
      if (path.closed)
        for (size_t i = 0; i < path.count; ++i)
          filled[outlines.order[path.first + i]] = true;
  }
  uint64_t vertical = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    // Exact comparison: only a segment with no horizontal extent at all counts. One whose ends
    // coincide is a point, not a vertical line, and is passed over.
    vertical += !filled[i] && s.ax == s.bx && s.ay != s.by;
  }
  if (!vertical) return "";
  return plural(vertical, "segment is", "segments are") + " vertical, so " +
         (vertical == 1 ? "its" : "their") +
         " bands have no width: --perpendicular lays bands across them";
}
