// The band record: reading a segment from a line record of the exchange
// file, and writing the quadrilateral "sl ax ay bx by bx byy ax ayy" that
// hangs one band below it.
//
// Parsing and formatting are separate steps so that every record can be
// checked before a single byte of output is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The end points of one line record: A = (ax, ay), B = (bx, by).
struct Segment {
  double ax = 0, ay = 0, bx = 0, by = 0;
};

// The decimal floating-point conversion: leading white space, an optional
// sign, then the longest decimal, hexadecimal ("0x1p4"), infinity or NaN
// prefix; the rest is ignored. Throws std::invalid_argument when there is no
// number and std::out_of_range when the value overflows or underflows to
// zero.
double parse_decimal_double(std::string_view text);

// True for the lines the run expands: those starting with a space.
bool is_line_record(std::string_view line);

// Reads fields 1 to 4 of a line record. Throws std::invalid_argument saying
// which field is missing or unreadable.
Segment parse_line_record(std::string_view line);

// Parses every line record of `jwg_dat`, in order, skipping other lines.
// Throws std::runtime_error naming the first bad record's line number
// (1-based) and showing its text.
std::vector<Segment> parse_line_records(
    const std::vector<std::string_view>& jwg_dat);

// Appends the band record whose top edge is the segment moved down by
// `offset`, given A's and B's x already formatted.
void append_band(std::string& out, std::string_view axt, std::string_view bxt,
                 double ay, double by, double offset, double band_height);

void append_band(std::string& out, const Segment& segment, double offset,
                 double band_height);

// The band record text of a line record. Throws as parse_line_record does.
std::string line_to_band(std::string line, double offset, double band_height);
