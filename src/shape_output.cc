// The shape modes' pass: outlines joined once, then each path's bands
// handed on in order, to the exchange file's records here or to the
// preview's drawing, so that both show the same bands.
#include "shape_output.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "band.h"
#include "block_writer.h"
#include "color_ramp.h"
#include "message.h"
#include "outline.h"
#include "parallel.h"
#include "records.h"
#include "side_bands.h"

namespace {

void segment_bands(const Segment& segment, const Plan& plan,
                   const PieceSink& emit) {
  for (int32_t j = 0; j < plan.band_count; ++j)
    emit(j, plan_band(plan, segment, j));
}

// What the bands are made from, worked out once; its units, the paths and
// then the segments in no path, are banded one by one, in order, by any
// thread.
struct ShapeJob {
  std::string_view lines;  // for naming a record in a refusal
  const std::vector<Segment>& segments;
  const Plan& plan;
  Outlines outlines;
  Shapes shapes;
  // The shape each closed path is the outer outline of, if any.
  std::vector<size_t> outer_of;
  std::vector<bool> in_shape;
};

ShapeJob make_job(std::string_view lines, const std::vector<Segment>& segments,
                  const Plan& plan) {
  ShapeJob job{lines, segments, plan, join_outlines(segments), {}, {}, {}};
  const size_t paths = job.outlines.paths.size();
  job.outer_of.assign(paths, SIZE_MAX);
  job.in_shape.assign(paths, false);
  if (plan.fill) {
    job.shapes = group_shapes(job.outlines);
    for (size_t s = 0; s < job.shapes.shapes.size(); ++s) {
      job.outer_of[job.shapes.shapes[s].front()] = s;
      for (const size_t p : job.shapes.shapes[s]) job.in_shape[p] = true;
    }
  }
  return job;
}

size_t unit_count(const ShapeJob& job) {
  return job.outlines.paths.size() + job.outlines.loose.size();
}

// A path's bands outside a fill: on its side, or hanging from each
// segment.
void path_bands(const ShapeJob& job, const Path& path, const PieceSink& emit) {
  const Outlines& outlines = job.outlines;
  if (job.plan.side) {
    path_side_bands(outlines, path, job.plan, *job.plan.side, emit);
    return;
  }
  for (size_t i = 0; i < path.count; ++i)
    segment_bands(job.segments[outlines.order[path.first + i]], job.plan, emit);
}

// Refuses the run for a unit whose bands a coordinate cannot hold, naming
// its lowest record: for a path of several segments, the path through it
// (a mitre's corner belongs to two segments alike).
[[noreturn]] void refuse_unit(const ShapeJob& job, size_t unit,
                              bool too_large_to_fill) {
  const Outlines& outlines = job.outlines;
  const bool in_path = unit < outlines.paths.size();
  const uint32_t segment = in_path
                               ? outlines.order[outlines.paths[unit].first]
                               : outlines.loose[unit - outlines.paths.size()];
  const RecordLine record = find_record_line(job.lines, segment);
  std::string whose = "line " + std::to_string(record.number);
  if (in_path && outlines.paths[unit].count > 1)
    whose = (outlines.paths[unit].closed ? "the outline through "
                                         : "the path through ") +
            whose;
  throw RunError(
      whose +
      (too_large_to_fill
           ? " is too large to fill (its extent across the bands is beyond "
             "the numbers a coordinate can hold): "
           : " gives bands whose corners are beyond the numbers a "
             "coordinate can hold: ") +
      quoted_record(record.text));
}

void unit_bands(const ShapeJob& job, size_t unit, const PieceSink& emit) {
  const Plan& plan = job.plan;
  const Outlines& outlines = job.outlines;
  if (unit >= outlines.paths.size()) {
    segment_bands(job.segments[outlines.loose[unit - outlines.paths.size()]],
                  plan, emit);
    return;
  }
  const Path& path = outlines.paths[unit];
  if (job.in_shape[unit]) {
    if (job.outer_of[unit] == SIZE_MAX) return;
    const std::vector<size_t>& shape = job.shapes.shapes[job.outer_of[unit]];
    bool filled = false;
    if (!fill_shape(outlines, shape, plan.band_count, plan.angle,
                    [&](int32_t j, const BandCorners& c) {
                      filled = true;
                      emit(j, c);
                    }))
      refuse_unit(job, unit, true);
    // An outline of no area, such as a segment drawn there and back, has
    // nothing to fill: its segments keep the bands they would have without
    // --fill rather than vanish from the drawing.
    if (!filled)
      for (const size_t p : shape) path_bands(job, outlines.paths[p], emit);
    return;
  }
  path_bands(job, path, emit);
}

// About how many band records a unit makes: a band a segment, or for a
// fill a few a band.
double unit_records(const ShapeJob& job, size_t unit) {
  const double n = job.plan.band_count;
  if (unit >= job.outlines.paths.size()) return n;
  if (job.in_shape[unit]) return job.outer_of[unit] == SIZE_MAX ? 0 : 2 * n;
  return n * static_cast<double>(job.outlines.paths[unit].count);
}

// Room for one colour record and one band record with their line ends.
constexpr size_t kPairCapacity =
    kColorRecordMaxChars + 2 + kBandRecordMaxChars + 2;
// About 1 MiB of output a chunk, at some 110 bytes a pair.
constexpr double kChunkRecords = 9000;
constexpr int32_t kCachedColors = 4096;

// Bands the units from `from` to `to` to `emit`, refusing the first
// corner that is not a finite number: the run would write it as "inf" or
// "nan", which the host cannot read.
void checked_unit_bands(const ShapeJob& job, size_t from, size_t to,
                        const PieceSink& emit) {
  size_t unit = from;
  const PieceSink checked = [&](int32_t j, const BandCorners& c) {
    if (!is_finite(c)) refuse_unit(job, unit, false);
    emit(j, c);
  };
  for (; unit < to; ++unit) unit_bands(job, unit, checked);
}

}  // namespace

void for_each_shape_band(std::string_view lines,
                         const std::vector<Segment>& segments, const Plan& plan,
                         const PieceSink& emit) {
  const ShapeJob job = make_job(lines, segments, plan);
  checked_unit_bands(job, 0, unit_count(job), emit);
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

uint64_t write_shape_bands(std::string_view lines,
                           const std::vector<Segment>& segments,
                           const Plan& plan, const PositionedSink& sink) {
  const ShapeJob job = make_job(lines, segments, plan);
  // The colour records with their line ends, the first bands' made once.
  std::vector<std::string> colors;
  for (int32_t j = 0; j < std::min(plan.band_count, kCachedColors); ++j) {
    std::string record;
    append_color_record(record, plan_color(plan, j));
    colors.push_back(record + "\r\n");
  }
  const auto write_units = [&job, &colors](size_t from, size_t to,
                                           BlockWriter& writer) {
    const PieceSink emit = [&](int32_t j, const BandCorners& c) {
      char* out = writer.cursor();
      if (static_cast<size_t>(j) < colors.size()) {
        out = copy_text(out, colors[j]);
      } else {
        out = write_color_record(out, plan_color(job.plan, j));
        *out++ = '\r';
        *out++ = '\n';
      }
      out = write_any_band(out, c);
      *out++ = '\r';
      *out++ = '\n';
      writer.advance(out);
    };
    checked_unit_bands(job, from, to, emit);
  };
  // Chunks of whole units, dealt out in order to the threads.
  size_t next = 0;
  const size_t units = unit_count(job);
  const auto deal = [&]() -> ChunkFormat {
    if (next == units) return {};
    const size_t from = next;
    double records = 0;
    while (next < units && records < kChunkRecords)
      records += unit_records(job, next++);
    const size_t to = next;
    return [&write_units, from, to](BlockWriter& writer) {
      write_units(from, to, writer);
    };
  };
  return write_chunks(worker_thread_count(), kPairCapacity, deal, sink);
}
