// The run's bands in the shape modes (--side, --fill): the segments joined
// into outlines, each path's bands on its side, each closed outline with
// its holes filled, and what is in no shape (a path that is not closed,
// under --fill without --side; a segment of no length) banded as it would
// be without them. Written in one pass, on one thread: joining needs the
// whole drawing first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "block_writer.h"
#include "fill.h"
#include "plan.h"
#include "records.h"

// Calls emit for every band record, in the order they are written: the
// paths by their first segment, then the segments in no path. With --fill
// a closed outline inside another is filled with it, as a hole or an
// island; otherwise an outline inside another gets bands of its own.
// Throws RunError, naming a record of `lines` (the file's bytes without
// their byte order mark; `segments` are its line records) that the band
// came from, when a corner is not a finite number: the run would write it
// as "inf" or "nan", which the host cannot read, so the preview refuses it
// as the run does.
void for_each_shape_band(std::string_view lines,
                         const std::vector<Segment>& segments, const Plan& plan,
                         const PieceSink& emit);

// What the preview's summary tells of the shapes.
struct ShapeCounts {
  uint64_t outlines = 0;    // closed
  uint64_t open_paths = 0;  // and segments of no length
  uint64_t holes = 0;       // closed outlines inside an odd number of others
};
ShapeCounts count_shapes(const std::vector<Segment>& segments);

// Writes the colour record and band record of every band to `sink`.
// Throws RunError as for_each_shape_band does. Returns the bytes written.
uint64_t write_shape_bands(std::string_view lines,
                           const std::vector<Segment>& segments,
                           const Plan& plan, const PositionedSink& sink);
