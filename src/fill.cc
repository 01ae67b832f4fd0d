// The cut is a sweep along the fill's direction: slabs between every
// corner's position and every band line, and in each slab the edges that
// cross it, sorted across; their pairs, first and second, third and fourth,
// bound the area (even-odd). Edges that cross each other inside a slab
// split it where they cross. A corner on an edge is computed from the edge
// and the slab line alone, so the pieces on both sides of a line share it.
//
// Shapes are grouped with an R-tree of the outlines' boxes (Boost.Geometry):
// only an outline whose box holds another's can hold that outline.
#include "fill.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <numeric>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Crossing edges split a slab at most this deep, which is far more than
// distinct doubles allow.
constexpr int kMostSplits = 64;

double dot(Point p, Point d) { return p.x * d.x + p.y * d.y; }

// sin and cos of x in [0, pi/4] by their series, to below an ulp.
Point cos_sin(double x) {
  const double x2 = x * x;
  double s = 1, c = 1;
  for (int k = 18; k >= 2; k -= 2) {
    c = 1 - c * x2 / (k * (k - 1));
    s = 1 - s * x2 / ((k + 1) * k);
  }
  return {c, s * x};
}

struct Edge {
  Point a, b;
  double ua, ub;  // their positions along the direction
  double lo, hi;
};

Point point_at(const Edge& e, double u) {
  if (u == e.ua) return e.a;
  if (u == e.ub) return e.b;
  const double t = (u - e.ua) / (e.ub - e.ua);
  return {e.a.x + (e.b.x - e.a.x) * t, e.a.y + (e.b.y - e.a.y) * t};
}

struct Cut {
  Point direction, across;
  double start, width;
  int32_t count;
  const PieceSink& emit;
  std::vector<const Edge*> active;
};

int32_t band_of(const Cut& cut, double u) {
  const double k = std::floor((u - cut.start) / cut.width);
  if (!(k > 0)) return 0;
  return k >= cut.count - 1 ? cut.count - 1 : static_cast<int32_t>(k);
}

void cut_slab(const Cut& cut, double s0, double s1, int depth) {
  struct Crossing {
    const Edge* edge;
    Point p0, p1;
    double v0, v1;
  };
  std::vector<Crossing> crossing;
  crossing.reserve(cut.active.size());
  for (const Edge* e : cut.active) {
    if (e->lo > s0 || e->hi < s1) continue;
    const Point p0 = point_at(*e, s0), p1 = point_at(*e, s1);
    crossing.push_back({e, p0, p1, dot(p0, cut.across), dot(p1, cut.across)});
  }
  std::sort(crossing.begin(), crossing.end(),
            [](const Crossing& a, const Crossing& b) {
              const double ma = a.v0 + a.v1, mb = b.v0 + b.v1;
              if (ma != mb) return ma < mb;
              return a.v0 < b.v0;
            });
  // Where two neighbours change places, the slab is split there.
  double split = s1;
  for (size_t i = 0; i + 1 < crossing.size(); ++i) {
    const Crossing &a = crossing[i], &b = crossing[i + 1];
    if (a.v0 <= b.v0 && a.v1 <= b.v1) continue;
    const double f0 = a.v0 - b.v0, f1 = a.v1 - b.v1;
    const double u = s0 + (s1 - s0) * (f0 / (f0 - f1));
    if (u > s0 && u < split) split = u;
  }
  if (split < s1 && depth < kMostSplits) {
    cut_slab(cut, s0, split, depth + 1);
    cut_slab(cut, split, s1, depth + 1);
    return;
  }
  const int32_t band = band_of(cut, s0 + (s1 - s0) / 2);
  for (size_t i = 0; i + 1 < crossing.size(); i += 2) {
    const Crossing &a = crossing[i], &b = crossing[i + 1];
    cut.emit(band, {a.p0, b.p0, b.p1, a.p1});
  }
}

bool inside(const Ring& ring, Point p) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point a = ring[i], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) &&
        p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

Ring ring_of(const Outlines& outlines, const Path& path) {
  const Point* p = outlines.points.data() + path.first_point;
  return Ring(p, p + path.count);
}

}  // namespace

Point unit_at_angle(double degrees) {
  double a = std::fmod(degrees, 360);
  if (a < 0) a += 360;
  const double quadrant = std::floor(a / 90);
  const double r = a - 90 * quadrant;
  // cos and sin of r degrees, r in [0, 90).
  Point cs = r <= 45 ? cos_sin(r * (kPi / 180)) : [&] {
    const Point t = cos_sin((90 - r) * (kPi / 180));
    return Point{t.y, t.x};
  }();
  if (r == 0) cs = {1, 0};
  switch (static_cast<int>(quadrant)) {
    case 1:
      return {-cs.y, cs.x};
    case 2:
      return {-cs.x, -cs.y};
    case 3:
      return {cs.y, -cs.x};
    default:
      return cs;
  }
}

void cut_into_bands(const std::vector<Ring>& rings, Point direction,
                    double start, double width, int32_t count,
                    const PieceSink& emit) {
  if (count < 1 || !(width > 0) || !std::isfinite(width)) return;
  std::vector<Edge> edges;
  std::vector<double> corners;
  for (const Ring& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i], b = ring[(i + 1) % ring.size()];
      const double ua = dot(a, direction), ub = dot(b, direction);
      corners.push_back(ua);
      if (ua != ub)
        edges.push_back({a, b, ua, ub, std::min(ua, ub), std::max(ua, ub)});
    }
  }
  if (edges.empty()) return;
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.lo < b.lo; });

  Cut cut{direction, {-direction.y, direction.x}, start, width, count, emit,
          {}};
  // The first band line past the first corner.
  int64_t line = 1;
  const auto line_at = [&](int64_t k) {
    return start + static_cast<double>(k) * width;
  };
  const double first = corners.front();
  if (first > start)
    line = std::max<int64_t>(
        1, static_cast<int64_t>(std::floor((first - start) / width)));
  while (line < count && line_at(line) <= first) ++line;
  size_t next_edge = 0;
  double from = first;
  for (size_t c = 1; c < corners.size();) {
    double to = corners[c];
    if (line < count && line_at(line) <= to) {
      to = line_at(line);
      ++line;
      if (to == corners[c]) ++c;
    } else {
      ++c;
    }
    if (!(to > from)) continue;
    cut.active.erase(
        std::remove_if(cut.active.begin(), cut.active.end(),
                       [&](const Edge* e) { return e->hi <= from; }),
        cut.active.end());
    while (next_edge < edges.size() && edges[next_edge].lo <= from)
      cut.active.push_back(&edges[next_edge++]);
    cut_slab(cut, from, to, 0);
    from = to;
  }
}

Shapes group_shapes(const Outlines& outlines) {
  using BoxPoint = bg::model::d2::point_xy<double>;
  using Box = bg::model::box<BoxPoint>;
  std::vector<size_t> closed;
  for (size_t i = 0; i < outlines.paths.size(); ++i)
    if (outlines.paths[i].closed) closed.push_back(i);
  std::vector<std::pair<Box, size_t>> boxes;
  std::vector<Ring> rings;
  for (size_t c = 0; c < closed.size(); ++c) {
    rings.push_back(ring_of(outlines, outlines.paths[closed[c]]));
    Box box(BoxPoint(INFINITY, INFINITY), BoxPoint(-INFINITY, -INFINITY));
    for (const Point p : rings.back()) bg::expand(box, BoxPoint(p.x, p.y));
    boxes.emplace_back(box, c);
  }
  const bgi::rtree<std::pair<Box, size_t>, bgi::quadratic<16>> tree(boxes);
  std::vector<uint32_t> depth(closed.size(), 0);
  std::vector<std::vector<size_t>> holders(closed.size());
  std::vector<std::pair<Box, size_t>> found;
  for (size_t c = 0; c < closed.size(); ++c) {
    found.clear();
    tree.query(bgi::covers(boxes[c].first), std::back_inserter(found));
    for (const auto& [box, o] : found)
      if (o != c && inside(rings[o], rings[c].front())) {
        ++depth[c];
        holders[c].push_back(o);
      }
  }
  Shapes out;
  std::vector<size_t> shape_of(closed.size(), SIZE_MAX);
  for (size_t c = 0; c < closed.size(); ++c) {
    if (depth[c] % 2) ++out.holes;
    if (depth[c] == 0) {
      shape_of[c] = out.shapes.size();
      out.shapes.push_back({closed[c]});
    }
  }
  for (size_t c = 0; c < closed.size(); ++c) {
    if (depth[c] == 0) continue;
    for (const size_t o : holders[c])
      if (depth[o] == 0) {
        out.shapes[shape_of[o]].push_back(closed[c]);
        break;
      }
  }
  return out;
}

bool fill_shape(const Outlines& outlines, const std::vector<size_t>& shape,
                int32_t band_count, double degrees, const PieceSink& emit) {
  const Point direction = unit_at_angle(degrees);
  std::vector<Ring> rings;
  rings.reserve(shape.size());
  for (const size_t p : shape)
    rings.push_back(ring_of(outlines, outlines.paths[p]));
  double lo = INFINITY, hi = -INFINITY;
  for (const Point p : rings.front()) {
    lo = std::min(lo, dot(p, direction));
    hi = std::max(hi, dot(p, direction));
  }
  // An outline too wide for a double across the fill's direction would
  // give no band at all, and the run would drop its records without a word.
  if (!std::isfinite(hi - lo)) return false;
  cut_into_bands(rings, direction, lo, (hi - lo) / band_count, band_count,
                 emit);
  return true;
}
