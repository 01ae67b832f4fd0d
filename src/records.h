// The exchange file's lines: splitting its bytes into lines, reading a line
// record into a segment, and checking them all: the first bad one, by its
// line number, is the message. The run and the preview both start from
// these segments, read once before anything is written. Large files are
// read on several threads; the result and the first bad line's number are
// the same as on one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The end points of one line record: A = (ax, ay), B = (bx, by).
struct Segment {
  double ax = 0, ay = 0, bx = 0, by = 0;
};

inline bool operator==(const Segment& a, const Segment& b) {
  return a.ax == b.ax && a.ay == b.ay && a.bx == b.bx && a.by == b.by;
}

// Takes the next line off the front of `rest` and returns it. A line ends
// at LF; a CR directly before the LF is dropped, any other byte kept. A last
// line without LF counts; the end after a final LF adds nothing, so stop
// when `rest` is empty. The view points into the same bytes.
std::string_view next_line(std::string_view& rest);

// True for the lines the run expands: those starting with a space.
bool is_line_record(std::string_view line);

// The line number (1-based) and text of the `index`th line record of
// `lines` (the file's bytes without their byte order mark), found again by
// walking the lines: for a message about the segment it gave, which keeps
// no line number of its own.
struct RecordLine {
  uint64_t number = 0;
  std::string_view text;
};
RecordLine find_record_line(std::string_view lines, uint64_t index);

// Reads fields 1 to 4 of a line record (fields are separated by single
// spaces, field 0 being the empty one before the leading space) into
// `segment`. On failure returns false and says why in `why`.
bool parse_line_record(std::string_view line, Segment& segment,
                       std::string& why);

struct Records {
  std::vector<Segment> segments;  // one per line record, in order
  uint64_t other_lines = 0;       // the lines the run drops
};

// The bytes without a UTF-8 byte order mark at the very start: a text
// editor's signature is not part of the first line.
std::string_view without_byte_order_mark(std::string_view jwg_dat);

// Parses every line record of the exchange file's bytes; a UTF-8 byte
// order mark at the very start is skipped. Throws RunError
// naming the first bad record's line number (1-based) and showing its text.
// The lines are walked in place rather than listed: on large files the
// list alone would cost more memory than the segments.
Records parse_line_records(std::string_view jwg_dat);

// Throws RunError when there is no line record: the new file would be
// empty and the user's whole selection gone. `shown` names the file.
void check_has_records(uint64_t records, std::string_view jwg_dat,
                       const std::string& shown);
