// Joining: end points are sorted to find the same ones, then put in
// cells of the tolerance's size so that near ones are found among
// neighbouring cells only; a union-find makes them one point. Paths are then
// walked from the points where they end, and what is left are loops.
#include "outline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

constexpr double kRelativeTolerance = 1e-9;

// End point e: A of segment e / 2 for even e, B for odd.
Point end_point(const std::vector<Segment>& segments, uint32_t e) {
  const Segment& s = segments[e / 2];
  return e % 2 ? Point{s.bx, s.by} : Point{s.ax, s.ay};
}

uint32_t find(std::vector<uint32_t>& parent, uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Joins the two sets, the lower index being the root: the first drawn point
// stays.
void unite(std::vector<uint32_t>& parent, uint32_t a, uint32_t b) {
  a = find(parent, a);
  b = find(parent, b);
  if (a == b) return;
  if (b < a) std::swap(a, b);
  parent[b] = a;
}

struct End {
  double x, y;
  uint32_t end;  // an end point's index
};

struct Cell {
  int64_t x, y;
  End at;
};

bool cell_less(const Cell& a, const Cell& b) {
  return std::tie(a.x, a.y, a.at.end) < std::tie(b.x, b.y, b.at.end);
}

// Unites the end points (the unique ones, `ends`) that lie within the
// tolerance of each other, by cells of that size: only a cell's own points
// and its neighbours' can be that near. Cells are walked in order, so the
// neighbours looked for come in order too and each is found by a cursor.
void unite_near(const std::vector<End>& ends, double tolerance, double min_x,
                double min_y, std::vector<uint32_t>& parent) {
  std::vector<Cell> cells;
  cells.reserve(ends.size());
  for (const End& e : ends)
    cells.push_back(
        {static_cast<int64_t>(std::floor((e.x - min_x) / tolerance)),
         static_cast<int64_t>(std::floor((e.y - min_y) / tolerance)), e});
  std::sort(cells.begin(), cells.end(), cell_less);
  const auto unite_if_near = [&](const End& p, const End& q) {
    if (std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance)
      unite(parent, p.end, q.end);
  };
  // The neighbours after a cell in the walk's order: above it, and the
  // three in the next column.
  constexpr int64_t kNeighbours[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
  size_t cursors[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < cells.size();) {
    size_t end = i;
    while (end < cells.size() && cells[end].x == cells[i].x &&
           cells[end].y == cells[i].y)
      ++end;
    for (size_t k = i + 1; k < end; ++k)
      unite_if_near(cells[i].at, cells[k].at);
    for (size_t n = 0; n < 4; ++n) {
      const int64_t x = cells[i].x + kNeighbours[n][0];
      const int64_t y = cells[i].y + kNeighbours[n][1];
      size_t& c = cursors[n];
      while (c < cells.size() &&
             std::tie(cells[c].x, cells[c].y) < std::tie(x, y))
        ++c;
      for (size_t k = c; k < cells.size() && cells[k].x == x && cells[k].y == y;
           ++k)
        for (size_t m = i; m < end; ++m)
          unite_if_near(cells[m].at, cells[k].at);
    }
    i = end;
  }
}

// The point each end point is joined to, as the index of the first end
// point drawn there.
std::vector<uint32_t> join_points(const std::vector<Segment>& segments,
                                  const std::vector<uint32_t>& ends,
                                  double tolerance) {
  std::vector<uint32_t> parent(segments.size() * 2);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<End> sorted;
  sorted.reserve(ends.size());
  for (const uint32_t e : ends) {
    const Point p = end_point(segments, e);
    sorted.push_back({p.x, p.y, e});
  }
  std::sort(sorted.begin(), sorted.end(), [](const End& a, const End& b) {
    return std::tie(a.x, a.y, a.end) < std::tie(b.x, b.y, b.end);
  });
  std::vector<End> unique;
  unique.reserve(sorted.size());
  double min_x = 0, min_y = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const End& p = sorted[i];
    if (i > 0 && p.x == sorted[i - 1].x && p.y == sorted[i - 1].y) {
      unite(parent, sorted[i - 1].end, p.end);
      continue;
    }
    if (unique.empty()) min_x = p.x, min_y = p.y;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    unique.push_back(p);
  }
  if (tolerance > 0) unite_near(unique, tolerance, min_x, min_y, parent);
  for (uint32_t e = 0; e < parent.size(); ++e) parent[e] = find(parent, e);
  return parent;
}

}  // namespace

double coincidence_tolerance(const std::vector<Segment>& segments) {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY,
         max_y = -INFINITY;
  for (const Segment& s : segments) {
    if (!is_finite(s)) continue;
    min_x = std::min({min_x, s.ax, s.bx});
    max_x = std::max({max_x, s.ax, s.bx});
    min_y = std::min({min_y, s.ay, s.by});
    max_y = std::max({max_y, s.ay, s.by});
  }
  if (!(min_x <= max_x)) return 0;
  const double dx = max_x - min_x, dy = max_y - min_y;
  const double diagonal = std::sqrt(dx * dx + dy * dy);
  return std::isfinite(diagonal) ? kRelativeTolerance * diagonal : 0;
}

Outlines join_outlines(const std::vector<Segment>& segments) {
  Outlines out;
  out.tolerance = coincidence_tolerance(segments);
  out.reversed.assign(segments.size(), false);
  const auto count = static_cast<uint32_t>(segments.size());
  std::vector<uint32_t> ends;
  ends.reserve(segments.size() * 2);
  for (uint32_t s = 0; s < count; ++s)
    if (is_finite(segments[s])) ends.insert(ends.end(), {2 * s, 2 * s + 1});
  const std::vector<uint32_t> point =
      join_points(segments, ends, out.tolerance);

  // Incidence of the joined points, CSR by point: the end points there.
  std::vector<bool> in_path(segments.size(), false);
  std::vector<uint32_t> degree(segments.size() * 2, 0);
  for (uint32_t s = 0; s < count; ++s) {
    const uint32_t a = point[2 * size_t{s}], b = point[2 * size_t{s} + 1];
    if (!is_finite(segments[s]) || a == b) {
      out.loose.push_back(s);
      continue;
    }
    in_path[s] = true;
    ++degree[a];
    ++degree[b];
  }
  std::vector<uint32_t> start(degree.size() + 1, 0);
  for (size_t p = 0; p < degree.size(); ++p)
    start[p + 1] = start[p] + degree[p];
  std::vector<uint32_t> at(start[degree.size()]);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t s = 0; s < count; ++s)
      if (in_path[s])
        for (const uint32_t e : {2 * s, 2 * s + 1}) at[fill[point[e]]++] = e;
  }

  std::vector<bool> used(segments.size(), false);
  // Walks from end point `e` along its segment and on through points where
  // two meet; appends the segments and returns the last point's end point.
  struct Walk {
    std::vector<uint32_t> order;   // segment indices
    std::vector<bool> backward;    // drawn B to A along the walk
    std::vector<uint32_t> points;  // joined points, one more than segments
  };
  const auto walk = [&](uint32_t e, Walk& w) {
    w.points.push_back(point[e]);
    for (;;) {
      const uint32_t s = e / 2;
      used[s] = true;
      w.order.push_back(s);
      w.backward.push_back(e % 2 == 1);
      const uint32_t other = e ^ 1;
      const uint32_t p = point[other];
      w.points.push_back(p);
      if (degree[p] != 2) return;
      const uint32_t next =
          at[start[p]] == other ? at[start[p] + 1] : at[start[p]];
      if (used[next / 2]) return;  // back at the start: a loop
      e = next;
    }
  };

  struct Found {
    uint32_t lowest;
    bool closed;
    Walk walk;
  };
  std::vector<Found> found;
  const auto keep = [&](Walk w, bool closed) {
    // Direction and start from the lowest segment.
    const size_t n = w.order.size();
    const size_t low = static_cast<size_t>(
        std::min_element(w.order.begin(), w.order.end()) - w.order.begin());
    const uint32_t lowest = w.order[low];
    if (w.backward[low]) {
      std::reverse(w.order.begin(), w.order.end());
      std::reverse(w.points.begin(), w.points.end());
      std::reverse(w.backward.begin(), w.backward.end());
      w.backward.flip();
    }
    if (closed) {
      const size_t first = static_cast<size_t>(
          std::min_element(w.order.begin(), w.order.end()) - w.order.begin());
      std::rotate(w.order.begin(), w.order.begin() + first, w.order.end());
      std::vector<bool> b(n);
      for (size_t i = 0; i < n; ++i) b[i] = w.backward[(i + first) % n];
      w.backward = std::move(b);
      w.points.pop_back();
      std::rotate(w.points.begin(), w.points.begin() + first, w.points.end());
      w.points.push_back(w.points.front());
    }
    found.push_back({lowest, closed, std::move(w)});
  };
  for (uint32_t e : ends) {
    const uint32_t s = e / 2;
    if (!in_path[s] || used[s] || degree[point[e]] == 2) continue;
    Walk w;
    walk(e, w);
    keep(std::move(w), false);
  }
  for (uint32_t s = 0; s < count; ++s) {
    if (!in_path[s] || used[s]) continue;
    Walk w;
    walk(2 * s, w);
    keep(std::move(w), true);
  }
  std::vector<size_t> by_lowest(found.size());
  std::iota(by_lowest.begin(), by_lowest.end(), 0);
  std::sort(by_lowest.begin(), by_lowest.end(), [&](size_t a, size_t b) {
    return found[a].lowest < found[b].lowest;
  });
  for (const size_t i : by_lowest) {
    const Walk& w = found[i].walk;
    Path path;
    path.first = out.order.size();
    path.count = w.order.size();
    path.first_point = out.points.size();
    path.closed = found[i].closed;
    for (size_t k = 0; k < w.order.size(); ++k) {
      out.order.push_back(w.order[k]);
      out.reversed[w.order[k]] = w.backward[k];
    }
    for (const uint32_t p : w.points)
      out.points.push_back(end_point(segments, p));
    out.paths.push_back(path);
  }
  return out;
}

double twice_signed_area(const Outlines& outlines, const Path& path) {
  double sum = 0;
  const Point* p = outlines.points.data() + path.first_point;
  const Point origin = p[0];
  for (size_t i = 0; i < path.count; ++i)
    sum += (p[i].x - origin.x) * (p[i + 1].y - origin.y) -
           (p[i + 1].x - origin.x) * (p[i].y - origin.y);
  return sum;
}
