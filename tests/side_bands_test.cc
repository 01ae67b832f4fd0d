#include "side_bands.h"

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

Plan plan_of(int32_t bands, double total) {
  Plan plan;
  plan.band_count = bands;
  plan.band_height = total / bands;
  return plan;
}

std::vector<Piece> side_pieces(const std::vector<Segment>& drawing,
                               const Plan& plan, Side side) {
  const Outlines o = join_outlines(drawing);
  std::vector<Piece> pieces;
  for (const Path& p : o.paths)
    path_side_bands(o, p, plan, side, [&](int32_t band, const BandCorners& c) {
      pieces.push_back({band, c});
    });
  return pieces;
}

std::vector<Segment> polygon(const std::vector<Point>& points) {
  std::vector<Segment> segments;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point a = points[i], b = points[(i + 1) % points.size()];
    segments.push_back({a.x, a.y, b.x, b.y});
  }
  return segments;
}

Point centre(const BandCorners& c) {
  return {(c.a_top.x + c.b_top.x + c.b_bottom.x + c.a_bottom.x) / 4,
          (c.a_top.y + c.b_top.y + c.b_bottom.y + c.a_bottom.y) / 4};
}

bool same(Point p, Point q) { return p.x == q.x && p.y == q.y; }

bool in_polygon(const std::vector<Point>& ring, Point p) {
  return inside_rings({ring}, p);
}

const std::vector<Point> kSquareCcw = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<Point> kSquareCw = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

// The side each band lands on, by where the pieces' centres lie.
TEST(SideBands, Sides) {
  const struct {
    const char* name;
    std::vector<Point> ring;
    Side side;
    double total;
    bool inside;
  } cases[] = {
      {"ccw inside", kSquareCcw, Side::inside, 20, true},
      {"ccw outside", kSquareCcw, Side::outside, 20, false},
      {"cw inside", kSquareCw, Side::inside, 20, true},
      {"cw outside", kSquareCw, Side::outside, 20, false},
      {"ccw left is inside", kSquareCcw, Side::left, 20, true},
      {"ccw right is outside", kSquareCcw, Side::right, 20, false},
      {"cw left is outside", kSquareCw, Side::left, 20, false},
      {"negative height: the other side", kSquareCcw, Side::inside, -20, false},
  };
  for (const auto& c : cases) {
    const auto pieces =
        side_pieces(polygon(c.ring), plan_of(4, c.total), c.side);
    ASSERT_EQ(pieces.size(), 16u) << c.name;
    for (const Piece& p : pieces)
      EXPECT_EQ(in_polygon(c.ring, centre(p.c)), c.inside) << c.name;
  }
  // An open path: inside and outside are left of its direction.
  for (const Side side : {Side::inside, Side::outside, Side::left}) {
    const auto pieces =
        side_pieces({{0, 0, 100, 0}, {100, 0, 100, 50}}, plan_of(2, 10), side);
    ASSERT_EQ(pieces.size(), 4u);
    for (const Piece& p : pieces) {
      EXPECT_GT(centre(p.c).y, 0);
      EXPECT_LT(centre(p.c).x, 100);
    }
  }
}

// Band j of one segment and band j of the next share their corner points
// bit for bit, and band j's bottom is band j + 1's top.
TEST(SideBands, MitresShareCornersExactly) {
  const std::vector<Point> shapes[] = {
      {{0, 0}, {100, 0}, {130, 70}, {40, 110}, {-10, 60}},
      {{0.1, 0.3}, {77.7, 1.9}, {33.3, 44.4}},
  };
  for (const auto& ring : shapes)
    for (const Side side : {Side::outside, Side::inside, Side::left}) {
      const int32_t n = 5;
      const auto pieces = side_pieces(polygon(ring), plan_of(n, 3), side);
      ASSERT_EQ(pieces.size(), ring.size() * n);
      for (size_t s = 0; s < ring.size(); ++s)
        for (int32_t j = 0; j < n; ++j) {
          const BandCorners& c = pieces[s * n + j].c;
          const BandCorners& next = pieces[(s + 1) % ring.size() * n + j].c;
          EXPECT_TRUE(same(c.b_top, next.a_top));
          EXPECT_TRUE(same(c.b_bottom, next.a_bottom));
          if (j + 1 < n) {
            EXPECT_TRUE(same(c.a_bottom, pieces[s * n + j + 1].c.a_top));
            EXPECT_TRUE(same(c.b_bottom, pieces[s * n + j + 1].c.b_top));
          }
        }
    }
}

// Around a square outside, mitred bands cover exactly the frame.
TEST(SideBands, OutsideSquareFrame) {
  const auto pieces =
      side_pieces(polygon(kSquareCcw), plan_of(4, 20), Side::outside);
  double sum = 0;
  for (const Piece& p : pieces) sum += std::fabs(signed_area(p.c));
  EXPECT_NEAR(sum, 140.0 * 140 - 100 * 100, 1e-9);
}

// Past the miter limit the outer side is bevelled: the segments' bands end
// square, and one more record a band fills the wedge, band 0's a triangle
// whose last two corners are the corner's point.
TEST(SideBands, SharpCornerIsBevelled) {
  const std::vector<Segment> spike = {{0, 0, 100, 0}, {100, 0, 0, 10}};
  const int32_t n = 3;
  const auto right = side_pieces(spike, plan_of(n, 6), Side::right);
  ASSERT_EQ(right.size(), 3u * n);
  for (int32_t j = 0; j < n; ++j) {
    const BandCorners& end = right[j].c;
    const BandCorners& gap = right[n + j].c;
    const BandCorners& start = right[2 * n + j].c;
    EXPECT_EQ(right[n + j].band, j);
    // The first segment's band ends square at x = 100.
    EXPECT_EQ(end.b_top.x, 100);
    EXPECT_EQ(end.b_bottom.x, 100);
    EXPECT_TRUE(same(gap.a_top, end.b_bottom));
    EXPECT_TRUE(same(gap.b_top, start.a_bottom));
    EXPECT_TRUE(same(gap.b_bottom, start.a_top));
    EXPECT_TRUE(same(gap.a_bottom, end.b_top));
  }
  EXPECT_TRUE(same(right[n].c.b_bottom, {100, 0}));
  EXPECT_TRUE(same(right[n].c.a_bottom, {100, 0}));
  // On the other side the corner is within the bands: a mitre, no gap.
  EXPECT_EQ(side_pieces(spike, plan_of(n, 6), Side::left).size(), 2u * n);
}

// Inside a shape narrower than the bands are deep, they stop where it
// runs out: every piece within the outline, none overlapping, and all of
// the outline covered once the bands are deep enough.
TEST(SideBands, InsideStopsWhereTheShapeRunsOut) {
  const std::vector<Point> house = {
      {0, 0}, {100, 0}, {100, 80}, {50, 130}, {0, 80}};
  const std::vector<Point> notched = {{0, 0},   {100, 0}, {100, 100}, {60, 100},
                                      {60, 30}, {40, 30}, {40, 100},  {0, 100}};
  std::mt19937 rng(3);
  for (const auto& ring : {house, notched}) {
    for (const double total : {10.0, 60.0, 1000.0}) {
      const int32_t n = 20;
      const auto pieces =
          side_pieces(polygon(ring), plan_of(n, total), Side::inside);
      double sum = 0;
      for (const Piece& p : pieces) sum += std::fabs(signed_area(p.c));
      double area = 0;
      for (size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        area += (a.x * b.y - b.x * a.y) / 2;
      }
      if (total > 55) {
        EXPECT_NEAR(sum, area, 1e-9 * area) << total;
      } else {
        EXPECT_LT(sum, area);
      }
      std::uniform_real_distribution<double> x(-20, 120), y(-20, 150);
      for (int s = 0; s < 3000; ++s) {
        const Point p{x(rng), y(rng)};
        int in = 0;
        for (const Piece& piece : pieces) {
          const Point q[] = {piece.c.a_top, piece.c.b_top, piece.c.b_bottom,
                             piece.c.a_bottom};
          int sign = 0;
          bool inside = true;
          for (int i = 0; i < 4 && inside; ++i) {
            const Point a = q[i], b = q[(i + 1) % 4];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0) continue;
            const double side =
                ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
            if (std::fabs(side) < 1e-7) inside = false;
            const int sg = side > 0 ? 1 : -1;
            if (sign && sg != sign) inside = false;
            sign = sg;
          }
          in += inside;
        }
        ASSERT_LE(in, 1) << p.x << " " << p.y << " " << total;
        if (in) {
          EXPECT_TRUE(in_polygon(ring, p));
        }
      }
    }
  }
}

TEST(SideBands, Names) {
  for (const Side side :
       {Side::left, Side::right, Side::inside, Side::outside}) {
    Side read = Side::left;
    EXPECT_TRUE(read_side(side_name(side), read));
    EXPECT_EQ(read, side);
  }
  Side read = Side::left;
  EXPECT_FALSE(read_side("Inside", read));
  EXPECT_FALSE(read_side("", read));
}

}  // namespace
