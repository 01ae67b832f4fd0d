// Independent checks of the shape modes' pieces, written plainly so that
// they do not share a fault with the code under test: a piece's area by
// the shoelace formula, and whether a point lies inside rings by the
// even-odd crossing rule.
#pragma once

#include <vector>

#include "band.h"

// Positive when the corners A top, B top, B bottom, A bottom run
// counter-clockwise.
inline double signed_area(const BandCorners& c) {
  const Point p[] = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
  double sum = 0;
  for (int i = 0; i < 4; ++i)
    sum += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
  return sum / 2;
}

// Inside the area the rings bound together: an outline and its holes.
inline bool inside_rings(const std::vector<std::vector<Point>>& rings,
                         Point p) {
  bool in = false;
  for (const std::vector<Point>& ring : rings)
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Point a = ring[i], b = ring[j];
      if ((a.y > p.y) != (b.y > p.y) &&
          p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        in = !in;
    }
  return in;
}
