// The band record: the quadrilateral "sl ax ayt bx byt bx byy ax ayy" that
// hangs one band below a segment, its corners and its text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fixed6.h"
#include "records.h"

// The values of a band's corners: A top (ax, ayt), B top (bx, byt),
// B bottom (bx, byy), A bottom (ax, ayy).
struct BandCorners {
  double ax, ayt, bx, byt, byy, ayy;
};

// The band whose top edge is the segment moved down by `offset`: the
// offset is taken first, then the band height.
inline BandCorners band_corners(const Segment& segment, double offset,
                                double band_height) {
  const double ayt = segment.ay - offset;
  const double byt = segment.by - offset;
  return {segment.ax,       ayt, segment.bx, byt, byt - band_height,
          ayt - band_height};
}

// A segment's x texts, the same in every band of it: formatted once.
struct NumberText {
  char bytes[kFixed6MaxChars];
  size_t size;
  std::string_view view() const { return {bytes, size}; }
};
struct SegmentTexts {
  NumberText axt, bxt;
};
SegmentTexts segment_texts(const Segment& segment);

// Room a band record may need.
inline constexpr size_t kBandRecordMaxChars = 3 + 8 * kFixed6MaxChars + 7;

// Writes the band record with corners `c`, whose x values are those of
// `texts`. Returns the end; no line end is written.
char* write_band(char* out, const SegmentTexts& texts, const BandCorners& c);

// The band record text of a line record, for the band whose top edge is
// the segment moved down by `offset`. Throws RunError for a malformed line.
std::string line_to_band(const std::string& line, double offset,
                         double band_height);
