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
  const Blend blend =
      options.blend.value_or(stops_given ? Blend::rgb : Blend::steps);
  std::vector<int32_t> stops = options.colors;
  if (!stops_given) stops = {settings.start_color, settings.end_color};
  if (blend == Blend::steps && stops.size() > 2)
    throw UsageError(
        "--blend=steps steps from one colour to another: more colours need "
        "--blend=rgb or --blend=oklab");
  if (blend != Blend::steps)
    for (const int32_t color : stops)
      if (color < 0 || color > 0xFFFFFF)
        throw UsageError("the colour " + std::to_string(color) +
                         " is outside 0 to 16777215, which --blend=" +
                         blend_name(blend) + " needs");
  Plan plan;
  plan.band_count = settings.band_count;
  plan.band_height = settings.total_height / settings.band_count;
  plan.perpendicular = options.perpendicular;
  plan.end_color = stops.back();
  plan.gradient = make_gradient(blend, std::move(stops), settings.band_count);
  return plan;
}
