// The exchange file's lines: splitting its bytes into lines, and reading
// every line record into a segment, checked before anything is written.
// Large files are read on several threads; the result and the first bad
// line's number are the same as on one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "band.h"

// Takes the next line off the front of `rest` and returns it. A line ends
// at LF; a CR directly before the LF is dropped, any other byte kept. A last
// line without LF counts; the end after a final LF adds nothing, so stop
// when `rest` is empty. The view points into the same bytes.
std::string_view next_line(std::string_view& rest);

// True for the lines the run expands: those starting with a space.
bool is_line_record(std::string_view line);

struct Records {
  std::vector<Segment> segments;  // one per line record, in order
  uint64_t other_lines = 0;       // the lines the run drops
};

// Parses every line record of the exchange file's bytes. Throws
// std::runtime_error naming the first bad record's line number (1-based)
// and showing its text. The lines are walked in place rather than listed:
// on large files the list alone would cost more memory than the segments.
Records parse_line_records(std::string_view jwg_dat);
