// The plan of a run: everything derived from the settings, worked out once
// right after they are read and before any file is touched, then handed
// to the band output, the preview and its summary.
#pragma once

#include <cstdint>

#include "color_ramp.h"
#include "settings.h"

struct Plan {
  int32_t band_count = 0;  // at least 1
  double band_height = 0;  // total height / band count; negative: upward
  ColorRamp ramp;
  int32_t end_color = 0;  // as asked for: the ramp may stop short of it
};

// Throws a usage RunError for settings the run cannot use: fewer than one
// band would rewrite the exchange file empty and so delete the user's
// lines.
Plan make_plan(const Settings& settings);

// How far band j hangs below its segment: bands are stacked edge to edge,
// band 0 touching the segment. A product, not a running sum, so that band
// j lies where j * height puts it however many bands come before.
inline double band_offset(const Plan& plan, int32_t j) {
  return j * plan.band_height;
}
