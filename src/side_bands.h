// Bands on one side of each path: band j of a segment lies j band heights
// from it, on the chosen side, and at a corner band j of one segment and
// band j of the next share their corner points exactly (a mitre). Where
// the mitre would be longer than 4 band thicknesses (the usual miter limit
// of strokes), the outer side of the corner is bevelled: the segments'
// bands end square and one more band record of each band's colour fills
// the wedge between them, a triangle for band 0 (its last two corners the
// corner's point). Inside a closed outline, bands deeper than the shape
// is wide stop where it runs out: from the first band whose mitred edges
// would turn over or cross, each band is the part of the outline between
// two insets (Boost.Geometry's buffer of the outline, which removes the
// self-crossings an offset makes), cut into trapezoids.
#pragma once

#include <cstdint>
#include <string_view>

#include "fill.h"
#include "outline.h"
#include "plan.h"

// "left", "right", "inside", "outside".
const char* side_name(Side side);
// False when `text` names none.
bool read_side(std::string_view text, Side& side);

// The band records of one path, segment after segment (each with its
// bands in order, then a bevel's), on `side`: left and right of the path's
// direction; inside and outside by a closed path's signed area, for an
// open one left. A negative band height puts the bands on the other side.
void path_side_bands(const Outlines& outlines, const Path& path,
                     const Plan& plan, Side side, const PieceSink& emit);
