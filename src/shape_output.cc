// The shape modes' pass: outlines joined once, then each path's bands
// handed on in order, to the exchange file's records here or to the
// preview's drawing, so that both show the same bands.
#include "shape_output.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "band.h"
#include "color_ramp.h"
#include "message.h"
#include "outline.h"
#include "side_bands.h"

namespace {

void segment_bands(const Segment& segment, const Plan& plan,
                   const PieceSink& emit) {
  for (int32_t j = 0; j < plan.band_count; ++j)
    emit(j, plan_band(plan, segment, j));
}

bool finite(const BandCorners& c) {
  const Point corners[] = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
  return std::all_of(std::begin(corners), std::end(corners), [](Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
}

}  // namespace

void for_each_shape_band(const std::vector<Segment>& segments, const Plan& plan,
                         const PieceSink& emit) {
  const Outlines outlines = join_outlines(segments);
  Shapes shapes;
  // The shape each closed path is the outer outline of, if any.
  std::vector<size_t> outer_of(outlines.paths.size(), SIZE_MAX);
  std::vector<bool> in_shape(outlines.paths.size(), false);
  if (plan.fill) {
    shapes = group_shapes(outlines);
    for (size_t s = 0; s < shapes.shapes.size(); ++s) {
      outer_of[shapes.shapes[s].front()] = s;
      for (const size_t p : shapes.shapes[s]) in_shape[p] = true;
    }
  }
  for (size_t p = 0; p < outlines.paths.size(); ++p) {
    const Path& path = outlines.paths[p];
    if (in_shape[p]) {
      if (outer_of[p] != SIZE_MAX)
        fill_shape(outlines, shapes.shapes[outer_of[p]], plan.band_count,
                   plan.angle, emit);
      continue;
    }
    if (plan.side) {
      path_side_bands(outlines, path, plan, *plan.side, emit);
      continue;
    }
    for (size_t i = 0; i < path.count; ++i)
      segment_bands(segments[outlines.order[path.first + i]], plan, emit);
  }
  for (const uint32_t s : outlines.loose)
    segment_bands(segments[s], plan, emit);
}

ShapeCounts count_shapes(const std::vector<Segment>& segments) {
  const Outlines outlines = join_outlines(segments);
  ShapeCounts counts;
  for (const Path& path : outlines.paths)
    ++(path.closed ? counts.outlines : counts.open_paths);
  counts.open_paths += outlines.loose.size();
  counts.holes = group_shapes(outlines).holes;
  return counts;
}

uint64_t write_shape_bands(const std::vector<Segment>& segments,
                           const Plan& plan, const PositionedSink& sink) {
  constexpr size_t kPairCapacity =
      kColorRecordMaxChars + 2 + kBandRecordMaxChars + 2;
  OutputBuffer buffer = needed_buffer(block_buffer_size(kPairCapacity));
  uint64_t written = 0;
  const BlockSink next = in_order(sink, written);
  BlockWriter writer(buffer, next);
  for_each_shape_band(segments, plan, [&](int32_t j, const BandCorners& c) {
    if (!finite(c))
      throw RunError(
          "a band's corner lies beyond the numbers a coordinate can hold");
    char* out = write_color_record(writer.cursor(), plan_color(plan, j));
    *out++ = '\r';
    *out++ = '\n';
    out = write_any_band(out, c);
    *out++ = '\r';
    *out++ = '\n';
    writer.advance(out);
  });
  writer.flush();
  return written;
}
