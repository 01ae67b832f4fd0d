// The exchange file's lines: splitting its bytes into lines, reading a line
// record into a segment, and checking them all: the first bad one, by its
// line number, is the message. The run, the shapes and the preview all
// start from these segments, read once: the preview and the shapes before
// anything is written, the bands while they are written (RecordReader).
// Large files are read on several threads; the result and the first bad
// line's number are the same as on one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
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

// One thread's share of the file in a reading: whole lines.
struct RecordSlice;

// The line records of the exchange file read while the bands are written,
// on the writers' own threads: the lines are counted and room is made for
// every segment at once, and each slice of the file is read by the first
// thread that needs its segments, the others waiting for it. A bad record
// stops whoever needs its slice; `finish` reads what is left and throws
// the first bad record of the whole file, so that the caller can make it
// the message whatever else failed meanwhile. The result and the message
// are the same as parse_line_records's.
class RecordReader {
 public:
  // Counts the lines of `jwg_dat` (a UTF-8 byte order mark at the very
  // start is skipped), which must outlive the reader. Throws RunError when
  // there is no memory for the segments (naming a bad record first).
  explicit RecordReader(std::string_view jwg_dat);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  uint64_t count() const { return count_; }
  // Segment i is there once read_up_to(i + 1) has returned.
  const Segment* segments() const { return segments_; }
  // Reads, or waits for, every segment below `count`; from any thread.
  // Throws the first bad record among them.
  void read_up_to(uint64_t count);
  // Reads what is left, then throws the first bad record in the file.
  void finish() { read_up_to(count_); }

 private:
  std::vector<RecordSlice> slices_;
  Segment* segments_ = nullptr;
  uint64_t count_ = 0;
  std::mutex mutex_;
  std::condition_variable read_;  // a slice was read
  size_t leading_read_ = 0;       // the slices before it are all read
};

// Throws RunError when there is no line record: the new file would be
// empty and the user's whole selection gone. `shown` names the file.
void check_has_records(uint64_t records, std::string_view jwg_dat,
                       const std::string& shown);
