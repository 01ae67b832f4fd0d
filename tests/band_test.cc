#include "band.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(LineToBand, Texts) {
  const struct {
    const char* line;
    double offset, band_height;
    const char* band;
  } cases[] = {
      {" 0 0 100 0", 0, 50,
       "sl 0.000000 0.000000 100.000000 0.000000 100.000000 -50.000000 "
       "0.000000 -50.000000"},
      {" 0 0 100 0", 50, 50,
       "sl 0.000000 -50.000000 100.000000 -50.000000 100.000000 -100.000000 "
       "0.000000 -100.000000"},
      {" 0 0 100 100", 0, 10,
       "sl 0.000000 0.000000 100.000000 100.000000 100.000000 90.000000 "
       "0.000000 -10.000000"},
      {" 10 20 30 40 7 8", 0, 1,
       "sl 10.000000 20.000000 30.000000 40.000000 30.000000 39.000000 "
       "10.000000 19.000000"},
      // Negative height: the lower corners lie above.
      {" 0 0 1 0", 0, -2,
       "sl 0.000000 0.000000 1.000000 0.000000 1.000000 2.000000 0.000000 "
       "2.000000"},
      // (0.3 - 0.2) - 0.1 lies just below zero.
      {" 0 0.3 10 0.3", 0.2, 0.1,
       "sl 0.000000 0.100000 10.000000 0.100000 10.000000 -0.000000 "
       "0.000000 -0.000000"},
      {" -0 1.5e2 12abc 1e20", 0, 0,
       "sl -0.000000 150.000000 12.000000 100000000000000000000.000000 "
       "12.000000 100000000000000000000.000000 -0.000000 150.000000"},
      // Trailing CR stays in the last field and is ignored by the number.
      {" 1 2 3 4\r", 0, 0,
       "sl 1.000000 2.000000 3.000000 4.000000 3.000000 4.000000 1.000000 "
       "2.000000"},
      {" 1\t 2 3 \t4 ", 0, 0,
       "sl 1.000000 2.000000 3.000000 4.000000 3.000000 4.000000 1.000000 "
       "2.000000"},
      {" 0x10 -0x1p3 1 0", 1, 1,
       "sl 16.000000 -9.000000 1.000000 -1.000000 1.000000 -2.000000 "
       "16.000000 -10.000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_to_band(c.line, c.offset, c.band_height), c.band) << c.line;
}

double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }
Point minus(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }

// Bands across the segment, checked by their properties: edges parallel
// to it, every band h / n thick, consecutive top edges h / n apart, on the
// side below it.
TEST(PerpendicularCorners, BandsLieAcrossTheSegment) {
  const Segment segments[] = {{0, 0, 100, 100},
                              {0, 0, 0, 300},
                              {10, 5, -20, 40},
                              {3, 7, 4, -90},
                              {-5, -5, 5, 5.5}};
  for (const Segment& s : segments) {
    const Point a{s.ax, s.ay}, b{s.bx, s.by};
    const Point along = minus(b, a);
    const double length = std::hypot(along.x, along.y);
    for (double h : {10.0, -7.5}) {
      for (int j = 0; j < 4; ++j) {
        const BandCorners c = perpendicular_corners(s, j * h, h);
        SCOPED_TRACE(testing::Message()
                     << s.ax << "," << s.ay << " " << h << " band " << j);
        // Top and bottom edges are the segment moved, parallel to it.
        EXPECT_NEAR(cross(minus(c.b_top, c.a_top), along), 0, 1e-9);
        EXPECT_NEAR(cross(minus(c.b_bottom, c.a_bottom), along), 0, 1e-9);
        // The top edge lies j * h from the segment, the bottom one h
        // further on the same side, both measured along the normal.
        const double top = cross(along, minus(c.a_top, a)) / length;
        const double bottom = cross(along, minus(c.a_bottom, a)) / length;
        EXPECT_NEAR(std::fabs(top), j * std::fabs(h), 1e-9);
        EXPECT_NEAR(std::fabs(bottom), (j + 1) * std::fabs(h), 1e-9);
        EXPECT_GE(top * bottom, 0);
        // No shift along the segment: the corners are straight across.
        const Point side = minus(c.a_bottom, c.a_top);
        EXPECT_NEAR(side.x * along.x + side.y * along.y, 0, 1e-9);
        EXPECT_NEAR(std::hypot(side.x, side.y), std::fabs(h), 1e-9);
      }
      // Below the segment: the side whose normal points down, or +x.
      const BandCorners first = perpendicular_corners(s, 0, h);
      const Point side = minus(first.a_bottom, first.a_top);
      if (s.ax == s.bx)
        EXPECT_EQ(side.x > 0, h > 0);
      else
        EXPECT_EQ(side.y<0, h> 0);
    }
  }
}

// Where there is nothing to turn, the bands are the classic ones, bit for
// bit: horizontal segments either way, and a segment of no length.
TEST(PerpendicularCorners, HorizontalSegmentsHangAsBefore) {
  const Segment segments[] = {
      {0, 0, 100, 0}, {100, 5, -3, 5}, {-0.0, 0.3, 10, 0.3}, {7, 7, 7, 7}};
  for (const Segment& s : segments)
    for (double offset : {0.0, 0.2, 50.0})
      for (double h : {0.1, -3.0}) {
        const BandCorners a = perpendicular_corners(s, offset, h);
        const BandCorners b = band_corners(s, offset, h);
        char x[400], y[400];
        const std::string across(x, write_any_band(x, a));
        const std::string hanging(y, write_any_band(y, b));
        EXPECT_EQ(across, hanging);
      }
}

TEST(PerpendicularCorners, AVerticalSegmentGetsBandsOfItsLength) {
  // Hanging bands of a vertical segment have no width at all.
  const BandCorners c = perpendicular_corners({0, 0, 0, 300}, 30, 30);
  char text[400];
  EXPECT_EQ(std::string(text, write_any_band(text, c)),
            "sl 30.000000 0.000000 30.000000 300.000000 60.000000 300.000000 "
            "60.000000 0.000000");
}

}  // namespace

namespace {

TEST(BandsAreFinite, OnlyFarApartEndsAcrossOverflow) {
  const struct {
    Segment segment;
    bool perpendicular;
    bool finite;
  } cases[] = {
      {{0, 0, 100, 50}, true, true},
      {{-1e308, -1.7e308, 1e308, 1.7e308}, false, true},  // hanging: never
      {{-1e307, 0, 1e307, 1}, true, true},
      {{-1e308, 0, 1e308, 1}, true, false},     // the difference overflows
      {{0, 0, 1.5e308, 1.5e308}, true, false},  // only the length does
      {{-1.7e308, 5, 1.7e308, 5}, true, true},  // level: hanging bands
  };
  for (const auto& c : cases) {
    Settings settings;
    settings.band_count = 4;
    GradientOptions options;
    options.perpendicular = c.perpendicular;
    EXPECT_EQ(bands_are_finite(make_plan(settings, options), c.segment),
              c.finite)
        << c.segment.ax << " " << c.segment.ay << " " << c.segment.bx << " "
        << c.segment.by;
  }
}

}  // namespace
