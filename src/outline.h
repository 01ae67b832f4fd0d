// Outlines: the drawing's segments joined into paths where their end
// points coincide. A path goes on through a point where exactly two
// segments meet, in whichever direction each was drawn, and stops where one
// or three or more meet; a path that comes back to its start is closed.
//
// Points coincide when they are the same, or within the drawing's
// tolerance: 1e-9 of its bounding box's diagonal, taken in x and y alike
// (a grid of cells that size finds the candidates). Coordinates the host
// computed (an intersection, a point on a divided line) differ from the
// points they meet by rounding, some 1e-16 of their size for each step of
// the computation and rarely more than 1e-12 in all; anything a person
// draws as apart, even a 0.01 mm gap on a 100 m plan, is 1e-7 of it or
// more. Joined points take the coordinates of the first of them drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "band.h"
#include "records.h"

struct Path {
  size_t first = 0;  // its segments start at Outlines::order[first]
  size_t count = 0;
  size_t first_point = 0;  // its count + 1 points start here
  bool closed = false;     // the last point is then the first again
};

struct Outlines {
  // Segment indices, path after path, each path's in order.
  std::vector<uint32_t> order;
  // Whether a segment runs B to A along its path, by segment index.
  std::vector<bool> reversed;
  // Each path's points in order: the joined end points.
  std::vector<Point> points;
  // By the index of their first segment, the lowest of each path, which
  // also gives their direction: that segment's A to B.
  std::vector<Path> paths;
  // Segments in no path: those of no length (a point has no direction)
  // and those with a coordinate that is not finite.
  std::vector<uint32_t> loose;
  double tolerance = 0;
};

// The distance within which points coincide, for these segments.
double coincidence_tolerance(const std::vector<Segment>& segments);

// Joins the segments; in O(n log n).
Outlines join_outlines(const std::vector<Segment>& segments);

// The twice-signed area of a closed path's polygon: positive when it runs
// counter-clockwise (y up).
double twice_signed_area(const Outlines& outlines, const Path& path);
