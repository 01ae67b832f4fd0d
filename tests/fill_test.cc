/*
 * Checks how shapes with holes are cut into parallel bands of four-cornered pieces, against
 * answers worked out another way. The pieces arrive through a callback; their areas are summed by
 * band and compared with the rings clipped to the same strip, and random points must lie in one
 * piece inside the shape and in none outside it. Smaller tests pin down the direction vector, the
 * sorting of outlines into shapes and holes, and where band 0 lies.
 */
#include "fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "polygon_check.h"

namespace {

struct Piece {
  int32_t band;
  BandCorners c;
};

// Keeps the pieces in the order the callback receives them, so that a test can check the sequence
// of bands.
std::vector<Piece> cut(const std::vector<Ring>& rings, Point direction,
                       double start, double width, int32_t count) {
  std::vector<Piece> pieces;
  cut_into_bands(rings, direction, start, width, count,
                 [&](int32_t band, const BandCorners& c) {
                   pieces.push_back({band, c});
                 });
  return pieces;
}

double area(const BandCorners& c) { return std::fabs(signed_area(c)); }

// The reference: each ring clipped to the band's strip (Sutherland and
// Hodgman's clip keeps a concave ring's signed area right), the first ring
// counted as the outline, the others as holes.
Ring clip(const Ring& ring, Point d, double bound, double sign) {
  Ring out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i], b = ring[(i + 1) % ring.size()];
    // Not negative on the side that is kept. For bound 5, a corner at 3 along d gives -2 and is
    // dropped with sign 1, but gives 2 and stays with sign -1.
    const double fa = sign * (a.x * d.x + a.y * d.y - bound);
    const double fb = sign * (b.x * d.x + b.y * d.y - bound);
    if (fa >= 0) out.push_back(a);
    // Just one end is kept, so fa - fb cannot be zero. With fa = 3 and fb = -1 the crossing lies
    // at t = 0.75. A corner exactly on the bound may be added twice, which adds no area.
    if ((fa >= 0) != (fb >= 0)) {
      const double t = fa / (fa - fb);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  return out;
}

// Shoelace sum, positive when the ring runs counterclockwise with y upwards. An empty ring, left
// when a strip misses a hole, gives 0.
double signed_area(const Ring& ring) {
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i], b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

double strip_area(const std::vector<Ring>& rings, Point d, double lo,
                  double hi) {
  double sum = 0;
  for (size_t r = 0; r < rings.size(); ++r) {
    const double whole = signed_area(rings[r]);
    const double part = signed_area(clip(clip(rings[r], d, lo, 1), d, hi, -1));
    // Clipping keeps a ring's direction, so the sign of the whole ring tells whether to flip the
    // part: a clockwise hole with -100 in the strip becomes 100 and is then subtracted.
    sum += (r == 0 ? 1 : -1) * (whole < 0 ? -part : part);
  }
  return sum;
}

enum class Where { out, in, near };

// Where p lies in a convex piece; near its edges it cannot be told.
Where where_in(const BandCorners& c, Point p, double margin) {
  const Point q[] = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
  int sign = 0;
  bool near = false;
  for (int i = 0; i < 4; ++i) {
    const Point a = q[i], b = q[(i + 1) % 4];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Where a piece tapers to a point two corners coincide; that edge has no direction and would
    // divide by zero.
    if (len == 0) continue;
    const double side =
        ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
    // No early return: the point may be close to the edge's line but far beyond its ends, and the
    // other edges can still show it is outside.
    if (std::fabs(side) < margin) {
      near = true;
      continue;
    }
    const int s = side > 0 ? 1 : -1;
    // Inside a convex piece the sides all have one sign, whichever way round the corners run, so
    // one disagreement is enough.
    if (sign && s != sign) return Where::out;
    sign = s;
  }
  return near ? Where::near : Where::in;
}

Ring regular(int n, double r, Point c, double phase = 0) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * M_PI * i / n;
    ring.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return ring;
}

// The angles only increase, so the ring goes round the origin once without crossing itself,
// however uneven the radii.
Ring random_star(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> radius(5, 50);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = radius(rng);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// Each band's pieces cover its strip of the shape: their areas add up to
// the strip's, and no two pieces share a point inside.
TEST(CutIntoBands, PiecesCoverEachStripExactly) {
  std::mt19937 rng(7);
  struct Case {
    std::string name;
    std::vector<Ring> rings;
    double degrees;
  };
  std::vector<Case> cases = {
      {"convex", {regular(7, 30, {3, 4}, 0.1)}, 270},
      {"square on the axes", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 0},
      {"concave U",
       {{{0, 0},
         {30, 0},
         {30, 30},
         {20, 30},
         {20, 10},
         {10, 10},
         {10, 30},
         {0, 30}}},
       270},
      {"concave at an angle",
       {{{0, 0},
         {30, 0},
         {30, 30},
         {20, 30},
         {20, 10},
         {10, 10},
         {10, 30},
         {0, 30}}},
       300},
      {"holed", {regular(40, 50, {0, 0}), regular(5, 20, {5, -3}, 0.3)}, 33},
      {"two holes",
       {{{0, 0}, {100, 0}, {100, 40}, {0, 40}},
        {{10, 10}, {30, 10}, {30, 30}, {10, 30}},
        {{60, 10}, {90, 15}, {70, 30}}},
       200},
  };
  // A braced list is evaluated left to right, so the star draws from rng before the angle does.
  for (int i = 0; i < 5; ++i)
    cases.push_back({"random star " + std::to_string(i),
                     {random_star(rng, 30 + 20 * i)},
                     std::uniform_real_distribution<double>(0, 360)(rng)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point d = unit_at_angle(c.degrees);
    double lo = INFINITY, hi = -INFINITY;
    for (const Point p : c.rings[0]) {
      lo = std::min(lo, p.x * d.x + p.y * d.y);
      hi = std::max(hi, p.x * d.x + p.y * d.y);
    }
    const int32_t n = 7;
    // The strips span the whole outline and the holes lie within it, so no area falls outside the
    // bands.
    const double width = (hi - lo) / n;
    const std::vector<Piece> pieces = cut(c.rings, d, lo, width, n);
    std::vector<double> sums(n, 0);
    int32_t last_band = 0;
    for (const Piece& p : pieces) {
      // Also stops a negative band before it is used as an index, since last_band starts at 0.
      ASSERT_GE(p.band, last_band) << "pieces come band by band";
      last_band = p.band;
      sums[p.band] += area(p.c);
    }
    double total = 0;
    for (int32_t k = 0; k < n; ++k) {
      const double expected =
          strip_area(c.rings, d, lo + k * width, lo + (k + 1) * width);
      total += expected;
      EXPECT_NEAR(sums[k], expected, 1e-9 * expected) << "band " << k;
    }
    // Sampled points: in at most one piece, and in one where the shape is.
    std::uniform_real_distribution<double> x(-60, 110), y(-60, 60);
    for (int s = 0; s < 3000; ++s) {
      const Point p{x(rng), y(rng)};
      int in = 0;
      bool near = false;
      for (const Piece& piece : pieces) {
        const Where w = where_in(piece.c, p, 1e-7);
        in += w == Where::in;
        near = near || w == Where::near;
      }
      ASSERT_LE(in, 1) << p.x << " " << p.y;
      // Close to an edge rounding decides, and on a seam neither neighbour would claim the point,
      // so such points are not compared with the shape.
      if (!near) {
        EXPECT_EQ(in, inside_rings(c.rings, p) ? 1 : 0) << p.x << " " << p.y;
      }
    }
    EXPECT_GT(total, 0);
  }
}

TEST(UnitAtAngle, ExactOnTheAxesAndUnitElsewhere) {
  // Compared exactly: the cosine of 90 degrees taken through radians would be about 6e-17, not 0.
  // Angles beyond one turn wrap, so 450 equals 90.
  const struct {
    double degrees;
    Point expected;
  } axes[] = {{0, {1, 0}},    {90, {0, 1}},  {180, {-1, 0}}, {270, {0, -1}},
              {-90, {0, -1}}, {360, {1, 0}}, {450, {0, 1}},  {-180, {-1, 0}}};
  for (const auto& c : axes) {
    const Point u = unit_at_angle(c.degrees);
    EXPECT_EQ(u.x, c.expected.x) << c.degrees;
    EXPECT_EQ(u.y, c.expected.y) << c.degrees;
  }
  for (double degrees = -720; degrees <= 720; degrees += 7.3) {
    const Point u = unit_at_angle(degrees);
    const double r = std::fmod(degrees, 360) * M_PI / 180;
    EXPECT_NEAR(u.x, std::cos(r), 2e-15) << degrees;
    EXPECT_NEAR(u.y, std::sin(r), 2e-15) << degrees;
  }
}

// Outlines: nested ones are holes, and inside a hole an island again,
// part of the same shape.
TEST(GroupShapes, NestingMakesHolesAndIslands) {
  const auto square = [](double x0, double y0, double size) {
    return std::vector<Segment>{{x0, y0, x0 + size, y0},
                                {x0 + size, y0, x0 + size, y0 + size},
                                {x0 + size, y0 + size, x0, y0 + size},
                                {x0, y0 + size, x0, y0}};
  };
  std::vector<Segment> drawing;
  for (const auto& s :
       {square(0, 0, 100), square(10, 10, 50), square(20, 20, 10),
        square(200, 0, 10), square(70, 70, 10)})
    drawing.insert(drawing.end(), s.begin(), s.end());
  drawing.push_back({300, 0, 400, 0});  // open
  const Outlines outlines = join_outlines(drawing);
  const Shapes shapes = group_shapes(outlines);
  ASSERT_EQ(shapes.shapes.size(), 2u);
  // Outline 2 lies in hole 1, which lies in 0, so it is filled again but stays in the same shape;
  // 4 is a second hole.
  EXPECT_EQ(shapes.shapes[0], (std::vector<size_t>{0, 1, 2, 4}));
  EXPECT_EQ(shapes.shapes[1], (std::vector<size_t>{3}));
  EXPECT_EQ(shapes.holes, 2u);
  // The island's area is filled again: 100² - 50² + 10² - 10².
  double sum = 0;
  for (const auto& shape : shapes.shapes)
    EXPECT_TRUE(
        fill_shape(outlines, shape, 5, 270,
                   [&](int32_t, const BandCorners& c) { sum += area(c); }));
  // The first shape gives 7600 - 100 = 7500 and the separate square 100 more, 7600 in all.
  EXPECT_NEAR(sum, 100 * 100 - 50 * 50 + 10 * 10 - 10 * 10 + 10 * 10,
              1e-9 * 1e4);
}

// The first band lies at the top with the default angle: its pieces have
// the shape's highest points.
TEST(FillShapes, DefaultAngleStartsAtTheTop) {
  const std::vector<Segment> triangle = {
      {0, 0, 10, 0}, {10, 0, 5, 10}, {5, 10, 0, 0}};
  const Outlines outlines = join_outlines(triangle);
  std::vector<Piece> pieces;
  EXPECT_TRUE(fill_shape(outlines, group_shapes(outlines).shapes.at(0), 2, 270,
                         [&](int32_t band, const BandCorners& c) {
                           pieces.push_back({band, c});
                         }));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].band, 0);
  // Exact comparison works because 270 degrees gives exactly (0, -1) and the height of 10 splits
  // into two bands of 5.
  EXPECT_EQ(pieces[0].c.a_top.y, 10);
  EXPECT_EQ(pieces[0].c.a_bottom.y, 5);
  // A triangle: the two top corners are the apex.
  EXPECT_EQ(pieces[0].c.a_top.x, pieces[0].c.b_top.x);
  EXPECT_EQ(pieces[1].c.a_bottom.y, 0);
}

}  // namespace
