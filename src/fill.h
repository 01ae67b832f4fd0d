// Fills: closed outlines filled with bands across them. An outline with
// the closed outlines inside it is one shape, its area counted even-odd
// (an outline inside a hole is an island, filled again); the shape's
// extent along the fill's direction is cut into bands of equal width, and
// each band's part of the area is written as band records: trapezoids
// between the band's lines and the outline's edges, two corners the same
// where one is a triangle, together covering the part exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "band.h"
#include "outline.h"

// Receives a band record's corners and its band's index.
using PieceSink = std::function<void(int32_t band, const BandCorners&)>;

// A polygon's corners, without the first repeated at the end.
using Ring = std::vector<Point>;

// The unit vector `degrees` counter-clockwise from +x: exact at multiples
// of 90, and the same bits on every platform (no library sine).
Point unit_at_angle(double degrees);

// Cuts the even-odd area of `rings` into `count` bands across `direction`
// (a unit vector): band k lies where p · direction is from start + k *
// width to start + (k + 1) * width, the first and last band reaching on to
// whatever lies before or beyond. Pieces come band by band.
void cut_into_bands(const std::vector<Ring>& rings, Point direction,
                    double start, double width, int32_t count,
                    const PieceSink& emit);

// Closed outlines grouped into shapes: each outline inside no other, with
// those inside it.
struct Shapes {
  std::vector<std::vector<size_t>> shapes;  // path indices, outer first
  uint64_t holes = 0;  // outlines inside an odd number of others
};
Shapes group_shapes(const Outlines& outlines);

// Fills one shape of group_shapes. False, with nothing emitted, when its
// extent across the bands is beyond the numbers a coordinate can hold.
[[nodiscard]] bool fill_shape(const Outlines& outlines,
                              const std::vector<size_t>& shape,
                              int32_t band_count, double degrees,
                              const PieceSink& emit);
