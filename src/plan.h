// The plan of a run: everything derived from the settings and the gradient
// options, worked out once right after they are read and before any file
// is touched, then handed to the band output, the preview and its summary.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gradient.h"
#include "settings.h"

// Where --side puts the bands of a path.
enum class Side { left, right, inside, outside };

// The options beyond the four settings; without them the output is the
// classic one, byte for byte.
struct GradientOptions {
  bool perpendicular = false;  // bands across the segment, not hanging
  // steps unless colour stops or an easing curve are given
  std::optional<Blend> blend;
  std::vector<ColorStop> colors;    // colour stops, instead of s and e
  bool start_or_end_given = false;  // an "s" or "e" setting was given
  RampShape shape;                  // --ease, --mirror, --reverse
  std::optional<Side> side;         // bands on one side of each path
  bool fill = false;                // closed outlines filled
  std::optional<double> angle;      // the fill's direction, degrees
};

struct Plan {
  int32_t band_count = 0;  // at least 1
  double band_height = 0;  // total height / band count; negative: upward
  bool perpendicular = false;
  // The shape modes: segments joined into outlines, bands on one side of
  // each path, closed outlines filled along `angle` (degrees
  // counter-clockwise from +x: 270, down from the top, by default).
  std::optional<Side> side;
  bool fill = false;
  double angle = 270;
  Gradient gradient;
  int32_t end_color = 0;  // as asked for: the steps may stop short of it
};

// Throws a usage RunError for settings the run cannot use: fewer than one
// band would rewrite the exchange file empty and so delete the user's
// lines; colour stops together with s or e are a contradiction, and so is
// a gradient make_gradient refuses; --angle without --fill would do nothing.
// --side lays the bands across, as --perpendicular does.
Plan make_plan(const Settings& settings, const GradientOptions& options = {});

// How far band j hangs below its segment: bands are stacked edge to edge,
// band 0 touching the segment. A product, not a running sum, so that band
// j lies where j * height puts it however many bands come before.
inline double band_offset(const Plan& plan, int32_t j) {
  return j * plan.band_height;
}

// True when segments are joined into outlines: --side or --fill.
inline bool shape_mode(const Plan& plan) { return plan.side || plan.fill; }

// The packed colour of band j.
inline int32_t plan_color(const Plan& plan, int32_t j) {
  return gradient_color(plan.gradient, j);
}
