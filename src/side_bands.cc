// Each corner of a path is worked out once: a mitre's direction, whose
// multiple by a depth gives the corner point of every band at that depth,
// or a bevel's two normals. A band's corner points are computed from the
// corner and the depth alone, so neighbouring bands and segments get the
// same bits.
#include "side_bands.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>
#include <vector>

namespace bg = boost::geometry;

namespace {

// A mitre is bevelled beyond 4 band thicknesses: its length over the
// thickness is sqrt(2 / (1 + n1 . n2)) for unit normals n1 and n2.
constexpr double kMiterLimit = 4;
constexpr double kLeastMitreDot = 2 / (kMiterLimit * kMiterLimit) - 1;

struct Corner {
  Point at;
  bool bevel = false;  // also at an open path's ends
  bool gap = false;    // a bevel between two segments
  Point mitre;         // where not bevelled
  Point in, out;       // the normals of the segments before and after
};

Point at_depth(Point p, Point v, double depth) {
  return {p.x + depth * v.x, p.y + depth * v.y};
}

// Where the segment ending at corner c ends at `depth`, and where the one
// starting there starts.
Point end_at(const Corner& c, double depth) {
  return at_depth(c.at, c.bevel ? c.in : c.mitre, depth);
}
Point start_at(const Corner& c, double depth) {
  return at_depth(c.at, c.bevel ? c.out : c.mitre, depth);
}

struct Layout {
  std::vector<Point> normals;  // by segment, toward the bands
  std::vector<Point> tangents;
  std::vector<Corner> corners;  // by point: segment i runs from i to i + 1
};

Layout lay_out(const Point* points, size_t count, bool closed, double sign) {
  Layout l;
  for (size_t i = 0; i < count; ++i) {
    const double dx = points[i + 1].x - points[i].x;
    const double dy = points[i + 1].y - points[i].y;
    const double length = std::sqrt(dx * dx + dy * dy);
    l.tangents.push_back({dx / length, dy / length});
    l.normals.push_back({-sign * dy / length, sign * dx / length});
  }
  l.corners.resize(count + 1);
  for (size_t i = 0; i <= count; ++i) {
    Corner& c = l.corners[i];
    c.at = points[i];
    const bool end = !closed && (i == 0 || i == count);
    const size_t before = i == 0 ? count - 1 : i - 1;
    const size_t after = i == count ? 0 : i;
    c.in = l.normals[end && i == 0 ? 0 : before];
    c.out = l.normals[end && i == count ? count - 1 : after];
    if (end) {
      c.bevel = true;
      continue;
    }
    const Point t1 = l.tangents[before], t2 = l.tangents[after];
    const double turn = sign * (t1.x * t2.y - t1.y * t2.x);
    const double dot = c.in.x * c.out.x + c.in.y * c.out.y;
    // Turning toward the bands, the corner is within them and always
    // mitred; turning away, or back, it is bevelled past the limit.
    if (!(turn > 0) && dot < kLeastMitreDot) {
      c.bevel = c.gap = true;
      continue;
    }
    c.mitre = {(c.in.x + c.out.x) / (1 + dot), (c.in.y + c.out.y) / (1 + dot)};
  }
  if (closed) l.corners[count] = l.corners[0];
  return l;
}

double depth_of(const Plan& plan, int32_t k) {
  return static_cast<double>(k) * std::fabs(plan.band_height);
}

using BgPoint = bg::model::d2::point_xy<double>;
using BgRing = bg::model::ring<BgPoint>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMulti = bg::model::multi_polygon<BgPolygon>;

// The outline moved inward to `depth` by its mitres and bevels, as one
// ring; Boost.Geometry's rings run clockwise.
BgRing inset_ring(const Layout& l, size_t count, double depth) {
  BgRing ring;
  for (size_t i = 0; i < count; ++i) {
    const Corner& c = l.corners[i];
    const Point e = end_at(c, depth), s = start_at(c, depth);
    if (e.x != s.x || e.y != s.y) ring.push_back(BgPoint(e.x, e.y));
    ring.push_back(BgPoint(s.x, s.y));
  }
  ring.push_back(ring.front());
  return ring;
}

// True when the mitred bands reach `depth` without a segment's band turning
// over or the inset crossing itself.
bool insets_hold(const Layout& l, size_t count, double depth, double area) {
  for (size_t i = 0; i < count; ++i) {
    const Point s = start_at(l.corners[i], depth);
    const Point e = end_at(l.corners[i + 1], depth);
    const Point t = l.tangents[i];
    if (!((e.x - s.x) * t.x + (e.y - s.y) * t.y > 0)) return false;
  }
  BgRing ring = inset_ring(l, count, depth);
  if (bg::intersects(ring)) return false;
  const double inset_area = bg::area(ring);
  // The same turn as the outline's (Boost's area is negative for
  // counter-clockwise rings).
  return (inset_area < 0) == (area > 0) && inset_area != 0;
}

std::vector<Ring> rings_of(const BgMulti& region) {
  std::vector<Ring> rings;
  const auto add = [&](const BgRing& r) {
    Ring ring;
    for (size_t i = 0; i + 1 < r.size(); ++i)
      ring.push_back({r[i].x(), r[i].y()});
    rings.push_back(std::move(ring));
  };
  for (const BgPolygon& p : region) {
    add(p.outer());
    for (const BgRing& inner : p.inners()) add(inner);
  }
  return rings;
}

// Bands `first` on, as the parts of the outline between its insets.
void clipped_bands(const Point* points, size_t count, const Layout& l,
                   const Plan& plan, int32_t first, const PieceSink& emit) {
  BgPolygon outline;
  for (size_t i = 0; i <= count; ++i)
    outline.outer().push_back(BgPoint(points[i].x, points[i].y));
  bg::correct(outline);
  BgMulti within;
  {
    BgPolygon start;
    start.outer() = inset_ring(l, count, depth_of(plan, first));
    bg::correct(start);
    within.push_back(start);
  }
  const bg::strategy::buffer::side_straight side;
  const bg::strategy::buffer::join_miter join(kMiterLimit);
  const bg::strategy::buffer::end_flat end;
  const bg::strategy::buffer::point_square point;
  for (int32_t j = first; j < plan.band_count && !within.empty(); ++j) {
    BgMulti inset, deeper, band;
    bg::buffer(outline, inset,
               bg::strategy::buffer::distance_symmetric<double>(
                   -depth_of(plan, j + 1)),
               side, join, end, point);
    bg::intersection(inset, within, deeper);
    bg::difference(within, deeper, band);
    cut_into_bands(rings_of(band), {0, -1}, 0, 1, 1,
                   [&](int32_t, const BandCorners& c) { emit(j, c); });
    within = std::move(deeper);
  }
}

}  // namespace

const char* side_name(Side side) {
  switch (side) {
    case Side::left:
      return "left";
    case Side::right:
      return "right";
    case Side::inside:
      return "inside";
    case Side::outside:
      return "outside";
  }
  return "";
}

bool read_side(std::string_view text, Side& side) {
  for (const Side s : {Side::left, Side::right, Side::inside, Side::outside})
    if (text == side_name(s)) {
      side = s;
      return true;
    }
  return false;
}

void path_side_bands(const Outlines& outlines, const Path& path,
                     const Plan& plan, Side side, const PieceSink& emit) {
  const Point* points = outlines.points.data() + path.first_point;
  const size_t count = path.count;
  const double area = path.closed ? twice_signed_area(outlines, path) : 0;
  bool left = side == Side::left;
  if (side == Side::inside || side == Side::outside) {
    const bool counter_clockwise = !(area < 0);
    left = (side == Side::inside) == counter_clockwise || !path.closed;
  }
  if (plan.band_height < 0) left = !left;
  const Layout l = lay_out(points, count, path.closed, left ? 1 : -1);

  // Inside, the mitred bands hold to some depth: to the last, or to a band
  // found by halving, past which they are clipped.
  int32_t mitred = plan.band_count;
  const bool inward = path.closed && area != 0 &&
                      (side == Side::inside) == (plan.band_height >= 0) &&
                      (side == Side::inside || side == Side::outside);
  if (inward && insets_hold(l, count, 0, area) &&
      !insets_hold(l, count, depth_of(plan, plan.band_count), area)) {
    int32_t lo = 0, hi = plan.band_count;  // holds at lo, not at hi
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      (insets_hold(l, count, depth_of(plan, mid), area) ? lo : hi) = mid;
    }
    mitred = lo;
  }

  for (size_t i = 0; i < count; ++i) {
    const Corner &a = l.corners[i], &b = l.corners[i + 1];
    for (int32_t j = 0; j < mitred; ++j) {
      const double top = depth_of(plan, j), bottom = depth_of(plan, j + 1);
      emit(j, {start_at(a, top), end_at(b, top), end_at(b, bottom),
               start_at(a, bottom)});
    }
    if (!b.gap) continue;
    for (int32_t j = 0; j < mitred; ++j) {
      const double top = depth_of(plan, j + 1), bottom = depth_of(plan, j);
      emit(j, {end_at(b, top), start_at(b, top), start_at(b, bottom),
               end_at(b, bottom)});
    }
  }
  if (mitred < plan.band_count)
    clipped_bands(points, count, l, plan, mitred, emit);
}
