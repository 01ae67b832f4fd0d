#include "plan.h"

#include <string>

#include "message.h"

Plan make_plan(const Settings& settings) {
  if (settings.band_count < 1)
    throw UsageError("the band count must be at least 1, not " +
                     std::to_string(settings.band_count));
  Plan plan;
  plan.band_count = settings.band_count;
  plan.band_height = settings.total_height / settings.band_count;
  plan.ramp = prepare_ramp(settings.start_color, settings.end_color,
                           settings.band_count);
  plan.end_color = settings.end_color;
  return plan;
}
