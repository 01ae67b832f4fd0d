// The band record: reading a segment from a line record of the exchange
// file, and writing the quadrilateral "sl ax ayt bx byt bx byy ax ayy" that
// hangs one band below it.
//
// Parsing and formatting are separate steps so that every record can be
// checked before a single byte of output is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fixed6.h"

// The end points of one line record: A = (ax, ay), B = (bx, by).
struct Segment {
  double ax = 0, ay = 0, bx = 0, by = 0;
};

inline bool operator==(const Segment& a, const Segment& b) {
  return a.ax == b.ax && a.ay == b.ay && a.bx == b.bx && a.by == b.by;
}

// The decimal floating-point conversion: leading white space, an optional
// sign, then the longest decimal, hexadecimal ("0x1p4"), infinity or NaN
// prefix; the rest is ignored. Throws std::invalid_argument when there is no
// number and std::out_of_range when the value overflows or underflows to
// zero.
double parse_decimal_double(std::string_view text);

// Reads fields 1 to 4 of a line record. Throws std::invalid_argument saying
// which field is missing or unreadable.
Segment parse_line_record(std::string_view line);

// Room write_band may need, given the lengths of the two x texts.
constexpr size_t band_record_capacity(size_t axt_size, size_t bxt_size) {
  return 3 + 2 * axt_size + 2 * bxt_size + size_t{4} * kFixed6MaxChars + 7;
}

// The values of a band's corners: A top (ax, ayt), B top (bx, byt),
// B bottom (bx, byy), A bottom (ax, ayy). The top edge is moved by the
// offset first, then the band height is taken from it.
struct BandCorners {
  double ax, ayt, bx, byt, byy, ayy;
};

inline BandCorners band_corners(const Segment& segment, double offset,
                                double band_height) {
  const double ayt = segment.ay - offset;
  const double byt = segment.by - offset;
  return {segment.ax,       ayt, segment.bx, byt, byt - band_height,
          ayt - band_height};
}

// How far band j of a segment hangs below it: bands are stacked edge to
// edge, band 0 touching the segment.
inline double band_offset(int32_t j, double band_height) {
  return j * band_height;
}

// Band j of a segment.
inline BandCorners band_of_segment(const Segment& segment, int32_t j,
                                   double band_height) {
  return band_corners(segment, band_offset(j, band_height), band_height);
}

// One segment's band texts as its bands are written in order: the x texts,
// the same for every band, and the previous band's bottom y texts, which the
// next band's top usually equals bit for bit and so can reuse.
struct BandTexts {
  struct Number {
    double value = 0;
    bool valid = false;
    size_t size = 0;
    char text[kFixed6MaxChars];
    std::string_view view() const { return {text, size}; }
  };
  Number axt, bxt, ayy, byy;
};

// Starts the texts of a segment's first band.
void start_band_texts(BandTexts& texts, const Segment& segment);

// Writes the band record whose top edge is the segment moved down by
// `offset`. Returns the end; no line end is written.
char* write_band(char* out, BandTexts& texts, const Segment& segment,
                 double offset, double band_height);

// The band record text of a line record. Throws as parse_line_record does.
std::string line_to_band(const std::string& line, double offset,
                         double band_height);
