/*
 * Checks how settings and gradient options become a plan: band height, colours, shape mode, angle
 * and blend. Each test starts from default values, changes only the fields it is about and calls
 * make_plan, directly or through plan_with. Refused input must throw a RunError of kind
 * Failure::usage; a call that returns instead is recorded as a failure and the loop goes on to the
 * next case.
 */
#include "plan.h"

#include <gtest/gtest.h>

#include "message.h"

namespace {

Plan plan_with(int32_t band_count, double total_height) {
  Settings settings;
  settings.band_count = band_count;
  settings.total_height = total_height;
  return make_plan(settings);
}

TEST(MakePlan, DerivesTheBands) {
  const Plan plan = plan_with(8, 120);
  EXPECT_EQ(plan.band_count, 8);
  EXPECT_EQ(plan.band_height, 15);
  EXPECT_EQ(plan_color(plan, 0), kDefaultStartColor);
  EXPECT_EQ(plan.end_color, kDefaultEndColor);
  // The division is in floating point and compared exactly, so a height rounded to whole units
  // would fail here.
  EXPECT_EQ(plan_with(3, 1000).band_height, 1000.0 / 3);
  // The sign of the total height carries over: -300 over 20 bands is -15 each.
  EXPECT_EQ(plan_with(20, -300).band_height, -15);
}

TEST(MakePlan, ShapeModes) {
  Settings settings;
  EXPECT_FALSE(shape_mode(make_plan(settings)));
  GradientOptions side;
  side.side = Side::inside;
  const Plan sided = make_plan(settings, side);
  EXPECT_TRUE(shape_mode(sided));
  EXPECT_TRUE(sided.perpendicular) << "bands on a side lie across";
  GradientOptions fill;
  fill.fill = true;
  const Plan filled = make_plan(settings, fill);
  EXPECT_TRUE(shape_mode(filled));
  EXPECT_FALSE(filled.perpendicular);
  // With no angle given a fill takes 270; a given one is kept as it is, so -30 below does not
  // become 330.
  EXPECT_EQ(filled.angle, 270);
  fill.angle = -30;
  EXPECT_EQ(make_plan(settings, fill).angle, -30);
}

TEST(MakePlan, NeedsAtLeastOneBand) {
  // The top of the range passes too: the plan itself sets no upper limit on the count.
  for (int32_t n : {1, 20, INT32_MAX}) EXPECT_NO_THROW(plan_with(n, 1)) << n;
  for (int32_t n : {0, -1, INT32_MIN}) {
    try {
      plan_with(n, 1);
      ADD_FAILURE() << n << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
    }
  }
}

TEST(MakePlan, GradientOptionsThatContradict) {
  Settings settings;
  GradientOptions stops_and_start;
  stops_and_start.colors = evenly_spread({0, 255});
  stops_and_start.start_or_end_given = true;
  GradientOptions stepped_stops;
  stepped_stops.colors = evenly_spread({0, 255, 65280});
  stepped_stops.blend = Blend::steps;
  GradientOptions out_of_range;
  out_of_range.blend = Blend::oklab;
  Settings negative;
  negative.start_color = -1;
  GradientOptions angle_alone;
  angle_alone.angle = 300;
  const struct {
    const char* name;
    Settings settings;
    GradientOptions options;
  } cases[] = {
      {"--colors with s", settings, stops_and_start},
      {"three stops stepped", settings, stepped_stops},
      {"a negative colour blended", negative, out_of_range},
      {"--angle without --fill", settings, angle_alone},
  };
  for (const auto& c : cases) {
    try {
      make_plan(c.settings, c.options);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage) << c.name;
    }
  }
  // Without options, any packed colour steps as it always has.
  EXPECT_NO_THROW(make_plan(negative));
  // Stops blend in rgb unless told otherwise.
  GradientOptions stops;
  stops.colors = evenly_spread({0, 255, 65280});
  EXPECT_EQ(make_plan(settings, stops).gradient.blend, Blend::rgb);
  // The last stop replaces the end colour of the settings, which is still the default here.
  EXPECT_EQ(make_plan(settings, stops).end_color, 65280);
}

}  // namespace
