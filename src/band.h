// The band record: the quadrilateral "sl ax ayt bx byt bx byy ax ayy" that
// hangs one band below a segment, its corners and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixed6.h"
#include "plan.h"
#include "records.h"

struct Point {
  double x, y;
};

// A band's corners in the order the record gives them.
struct BandCorners {
  Point a_top, b_top, b_bottom, a_bottom;
};

// The band whose top edge is the segment moved down by `offset`: the
// offset is taken first, then the band height. Its sides are vertical.
inline BandCorners band_corners(const Segment& segment, double offset,
                                double band_height) {
  const double ayt = segment.ay - offset;
  const double byt = segment.by - offset;
  return {{segment.ax, ayt},
          {segment.bx, byt},
          {segment.bx, byt - band_height},
          {segment.ax, ayt - band_height}};
}

// The band lying across the segment instead: its top edge is the segment
// moved `offset` along its normal toward the side below it (for a vertical
// segment, toward +x; a negative offset goes the other way), and it is
// `band_height` thick. A horizontal segment, and one of no length, which
// has no normal, get band_corners' band bit for bit.
BandCorners perpendicular_corners(const Segment& segment, double offset,
                                  double band_height);

// Band j of a segment as the plan lays the bands out.
inline BandCorners plan_band(const Plan& plan, const Segment& segment,
                             int32_t j) {
  const double offset = band_offset(plan, j);
  return plan.perpendicular
             ? perpendicular_corners(segment, offset, plan.band_height)
             : band_corners(segment, offset, plan.band_height);
}

// True when every corner of `c`, or both end points of `s`, are finite.
bool is_finite(const BandCorners& c);
bool is_finite(const Segment& s);

// True when every band of `segment` has finite corners, which the file
// needs. A band's corners lie between the first band's top and the last
// band's bottom, so those decide; end points far apart can overflow the
// normal of the bands across a segment.
bool bands_are_finite(const Plan& plan, const Segment& segment);

// Throws RunError naming the first line record of `lines` (the file's
// bytes without their byte order mark) whose bands would not be finite;
// `segments` are those records, in order.
void check_bands_finite(std::string_view lines, const Segment* segments,
                        size_t count, const Plan& plan);
inline void check_bands_finite(std::string_view lines,
                               const std::vector<Segment>& segments,
                               const Plan& plan) {
  check_bands_finite(lines, segments.data(), segments.size(), plan);
}

// One segment's band texts as its bands are written in order: the x texts,
// the same for every band, and the previous band's bottom y texts, which
// the next band's top usually equals bit for bit and so can reuse. Measured
// side by side: 37 ns a band record against 57 ns when every y text is
// formatted (micro_bench's BM_BandRecord); a whole run of 100k records with
// n60 took 1.10 to 1.13 times the CPU and 1.14 times as long without it
// (medians of 11 alternating runs, twice).
struct NumberText {
  double value = 0;
  bool valid = false;
  size_t size = 0;
  char bytes[kFixed6MaxChars];
  std::string_view view() const { return {bytes, size}; }
};
struct BandTexts {
  NumberText axt, bxt, ayy, byy;
};

// The texts before a segment's first band.
BandTexts start_band_texts(const Segment& segment);

// Room a band record may need.
inline constexpr size_t kBandRecordMaxChars = 3 + 8 * kFixed6MaxChars + 7;

// Writes the band record with corners `c`, a band_corners band of the
// segment `texts` were started for, and keeps its bottom texts for the
// next band. Returns the end; no line end is written.
char* write_band(char* out, BandTexts& texts, const BandCorners& c);

// Writes the band record of any corners, every number formatted.
char* write_any_band(char* out, const BandCorners& c);

// The band record text of a line record, for the band whose top edge is
// the segment moved down by `offset`. Throws RunError for a malformed line.
std::string line_to_band(const std::string& line, double offset,
                         double band_height);
