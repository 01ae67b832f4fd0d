// Numbers are written as a reader checks them against the settings: at
// most six decimals, colours as the packed number and its #rrggbb.
#include "preview_summary.h"

#include <cmath>
#include <cstdio>

#include "color_text.h"
#include "preview.h"

namespace {

// At most six decimals, none that are zeros at the end: 333.333333, 15.
std::string decimal_words(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string words = text;
  // Too small for six decimals, yet not nothing.
  if (value != 0 && std::fabs(value) < 5e-7) {
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  if (words.find('.') != std::string::npos) {
    while (words.back() == '0') words.pop_back();
    if (words.back() == '.') words.pop_back();
  }
  return words == "-0" ? "0" : words;
}

}  // namespace

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string direction_words(const Plan& plan) {
  if (plan.perpendicular) return "across the segments";
  return plan.band_height < 0 ? "upward" : "hanging down";
}

std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture) {
  const std::string dropped =
      plural(records.other_lines, "other line", "other lines") + " dropped";
  const std::string drawn = "; picture in " + picture;
  if (records.segments.empty()) return "no line records; " + dropped + drawn;
  const int32_t band_count = plan.band_count;
  const double height = std::fabs(plan.band_height);
  const std::vector<int32_t>& stops = plan.gradient.stops;
  std::string colours = "colours " + color_words(plan_color(plan, 0)) + " to " +
                        color_words(plan_color(plan, band_count - 1));
  if (stops.size() > 2) {
    colours += " through " + std::to_string(stops.size()) + " stops (";
    for (size_t i = 0; i < stops.size(); ++i)
      colours += (i ? ", " : "") + hex_color(stops[i]);
    colours += ")";
  }
  std::string summary =
      plural(records.segments.size(), "line record", "line records") + " -> " +
      plural(band_count, "band", "bands") + " each, each band " +
      decimal_words(height) + " units high, " +
      decimal_words(height * band_count) + " in all, " + colours + ", " +
      blend_name(plan.gradient.blend) + " blend, " + direction_words(plan) +
      "; " + dropped + drawn;
  if (!plan.perpendicular) {
    uint64_t vertical = 0;
    for (const Segment& s : records.segments)
      vertical += s.ax == s.bx && s.ay != s.by;
    if (vertical)
      summary += "; " + plural(vertical, "segment is", "segments are") +
                 " vertical, so " + (vertical == 1 ? "its" : "their") +
                 " bands have no width: --perpendicular lays bands across "
                 "them";
  }
  return summary;
}
