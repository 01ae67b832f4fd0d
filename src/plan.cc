/*
 * Checks the settings and options against each other and derives one Plan from them, throwing
 * before any Plan exists when they conflict.
 */
#include "plan.h"

#include <string>

#include "message.h"

Plan make_plan(const Settings& settings, const GradientOptions& options) {
  if (settings.band_count < 1)
    throw UsageError("the band count must be at least 1, not " +
                     std::to_string(settings.band_count));
  const bool stops_given = !options.colors.empty();
  if (stops_given && options.start_or_end_given)
    throw UsageError(
        "--colors gives every colour: leave out the s and e settings");
  const bool curved = options.shape.ease != Ease::linear;
  // An explicit blend wins even over colour stops or a curve. Mirroring or reversing alone does
  // not count as a curve, so those runs stay on steps.
  const Blend blend =
      options.blend.value_or(stops_given || curved ? Blend::rgb : Blend::steps);
  std::vector<ColorStop> stops = options.colors;
  if (!stops_given)
    stops = evenly_spread({settings.start_color, settings.end_color});
  if (options.angle && !options.fill)
    throw UsageError("--angle turns the bands of --fill: add --fill");
  Plan plan;
  plan.band_count = settings.band_count;
  // The check at the top keeps this divisor from being zero.
  plan.band_height = settings.total_height / settings.band_count;
  plan.perpendicular = options.perpendicular || options.side.has_value();
  plan.side = options.side;
  plan.fill = options.fill;
  // Without a fill no angle gets past the check above, so this is then 270.
  plan.angle = options.angle.value_or(270);
  plan.gradient =
      make_gradient(blend, stops, settings.band_count, options.shape);
  // Must follow the gradient's assignment: it is read from the gradient's own stops, since with
  // --colors the settings' end colour plays no part.
  plan.end_color = plan.gradient.stops.back();
  return plan;
}
