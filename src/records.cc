#include "records.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "message.h"
#include "number_reader.h"
#include "parallel.h"

namespace {

std::string shown(std::string_view text) { return quoted_record(text); }

// Below this, threads cost more than they save: 10k records (400 KB) were
// read in 0.4 ms on four threads against 1.5 ms on one.
constexpr size_t kParallelInput = 128 << 10;
// Reading is computation alone, with no file between the threads: more of
// them than write help (100k records: 4.6 ms on 4, about half on 8).
constexpr int kReaders = 8;

// Slices a reader hands out: a sixty-fourth of the file, within these
// bounds, small enough that the first bands wait for little, large enough
// that the waits stay few.
constexpr size_t kSmallestSlice = 4 << 10;
constexpr size_t kLargestSlice = 16 << 10;

}  // namespace

struct RecordSlice {
  std::string_view bytes;
  uint64_t records = 0, lines = 0;
  size_t first_segment = 0;
  // The first bad record, by its line number within the slice.
  uint64_t bad_line = 0;
  std::string bad_reason;
  std::string_view bad_text;
  // A reader's progress: what failed other than a bad record (memory for
  // the message, say) is kept for the thread that needs the slice.
  enum class State { unread, reading, read } state = State::unread;
  std::exception_ptr failure;
};

namespace {

using Slice = RecordSlice;

std::vector<Slice> split_at_lines(std::string_view bytes, int count) {
  std::vector<Slice> slices;
  size_t start = 0;
  for (int i = 1; i <= count && start < bytes.size(); ++i) {
    size_t end = bytes.size();
    if (i < count) {
      const size_t lf = bytes.find('\n', bytes.size() / count * i);
      end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
    if (end <= start) continue;
    Slice slice;
    slice.bytes = bytes.substr(start, end - start);
    slices.push_back(slice);
    start = end;
  }
  return slices;
}

// Branch-free and in blocks of 64 bytes, which the compiler turns into
// vector instructions: 3.4 MB (100k records) are counted in 0.24 ms, 13
// times as fast as byte by byte. A line ends at an LF, and a space at its
// start makes it a record.
void count_lines(Slice& slice) {
  const char* p = slice.bytes.data();
  const size_t n = slice.bytes.size();
  if (n == 0) return;
  uint64_t records = p[0] == ' ', ends = 0;
  size_t i = 0;
  for (; i + 65 <= n; i += 64) {
    unsigned char block_records = 0, block_ends = 0;
    for (size_t k = i; k < i + 64; ++k) {
      const bool lf = p[k] == '\n';
      block_ends += lf;
      block_records += lf & (p[k + 1] == ' ');
    }
    records += block_records;
    ends += block_ends;
  }
  for (; i + 1 < n; ++i) {
    ends += p[i] == '\n';
    records += static_cast<uint64_t>((p[i] == '\n') & (p[i + 1] == ' '));
  }
  // The last byte: an LF ends the last line, anything else starts one
  // more without an end.
  slice.lines = ends + 1;
  slice.records = records;
}

// Parses the slice's records into `out`, or only checks them when `out` is
// null.
void parse_slice(Slice& slice, Segment* out) {
  Segment unused;
  std::string_view rest = slice.bytes;
  for (uint64_t number = 1; !rest.empty(); ++number) {
    const std::string_view one_line = next_line(rest);
    if (!is_line_record(one_line)) continue;
    // The reader's room holds no segments yet: each is made in its place.
    Segment& segment = out ? *new (out++) Segment : unused;
    if (!parse_line_record(one_line, segment, slice.bad_reason)) {
      slice.bad_line = number;
      slice.bad_text = one_line;
      return;
    }
  }
}

// The first bad record of these slices, in order, numbered from the
// first slice's first line. A slice after the bad one need not be
// counted.
void throw_first_bad(const Slice* begin, const Slice* end) {
  uint64_t lines_before = 0;
  for (const Slice* slice = begin; slice != end; ++slice) {
    if (slice->bad_line)
      throw RunError(
          "line " + std::to_string(lines_before + slice->bad_line) +
          " is not a valid line record (" + slice->bad_reason +
          "): " + quoted_record(slice->bad_text) +
          (slice->bad_text.find('\0') == std::string_view::npos
               ? ""
               : "; it holds NUL bytes, so the file looks like UTF-16 or "
                 "binary rather than the plain text the drawing program "
                 "writes"));
    lines_before += slice->lines;
  }
}

}  // namespace

std::string_view next_line(std::string_view& rest) {
  const char* lf =
      static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
  const size_t length =
      lf ? static_cast<size_t>(lf - rest.data()) : rest.size();
  std::string_view line = rest.substr(0, length);
  rest.remove_prefix(lf ? length + 1 : length);
  if (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool is_line_record(std::string_view line) {
  return !line.empty() && line[0] == ' ';
}

RecordLine find_record_line(std::string_view lines, uint64_t index) {
  std::string_view rest = lines;
  for (uint64_t number = 1; !rest.empty(); ++number) {
    const std::string_view line = next_line(rest);
    if (is_line_record(line) && index-- == 0) return {number, line};
  }
  return {};
}

bool parse_line_record(std::string_view line, Segment& segment,
                       std::string& why) {
  const char* p = line.data() + (line.empty() ? 0 : 1);
  const char* end = line.data() + line.size();
  double values[4];
  for (int field = 1; field <= 4; ++field) {
    // A space at the very end starts no field, so p == end means missing.
    if (p >= end) {
      why =
          line.find('\t') != std::string_view::npos
              ? "fields are separated by spaces, not tabs"
              : "it has " + std::to_string(field - 1) + " of the 4 coordinates";
      return false;
    }
    // Mostly the number ends the field: then no search for the space (the
    // reader would skip a space that makes an empty field).
    const std::from_chars_result read =
        *p == ' '
            ? std::from_chars_result{p, std::errc::invalid_argument}
            : read_double(std::string_view(p, end - p), values[field - 1]);
    if (read.ec == std::errc() && (read.ptr == end || *read.ptr == ' ')) {
      p = read.ptr == end ? end : read.ptr + 1;
      continue;
    }
    const char* space = static_cast<const char*>(std::memchr(p, ' ', end - p));
    const char* field_end = space ? space : end;
    if (field_end == p) {
      why = "two spaces in a row make an empty field " + std::to_string(field);
      return false;
    }
    const std::string_view text(p, field_end - p);
    const std::errc ec = read_double(text, values[field - 1]).ec;
    if (ec != std::errc()) {
      why = "field " + std::to_string(field) + " " + shown(text) +
            (ec == std::errc::result_out_of_range ? " is out of range"
                                                  : " is not a number");
      return false;
    }
    p = space ? space + 1 : end;
  }
  segment = {values[0], values[1], values[2], values[3]};
  return true;
}

std::string_view without_byte_order_mark(std::string_view jwg_dat) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (jwg_dat.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    jwg_dat.remove_prefix(kByteOrderMark.size());
  return jwg_dat;
}

namespace {

// Counts every slice's lines and records, and where its segments start.
uint64_t count_slices(std::vector<Slice>& slices, uint64_t& other_lines) {
  uint64_t total = 0;
  for (Slice& slice : slices) {
    count_lines(slice);
    slice.first_segment = total;
    total += slice.records;
    other_lines += slice.lines - slice.records;
  }
  return total;
}

// No room for the segments: a bad record is the message still, found
// without keeping any.
[[noreturn]] void throw_no_room(std::vector<Slice>& slices, uint64_t total) {
  for (Slice& slice : slices) {
    parse_slice(slice, nullptr);
    if (slice.bad_line) break;
  }
  throw_first_bad(slices.data(), slices.data() + slices.size());
  throw RunError("not enough memory to convert " + std::to_string(total) +
                 " line records (" + size_words(total * sizeof(Segment)) + ")");
}

}  // namespace

Records parse_line_records(std::string_view jwg_dat) {
  jwg_dat = without_byte_order_mark(jwg_dat);
  const int threads =
      jwg_dat.size() >= kParallelInput
          ? worker_thread_count(kReaders, jwg_dat.size() / 8 * sizeof(Segment))
          : 1;
  std::vector<Slice> slices = split_at_lines(jwg_dat, threads);
  // Counted first, so that the segments are one allocation of exactly
  // their size.
  Records records;
  const uint64_t total = count_slices(slices, records.other_lines);
  try {
    records.segments.resize(total);
  } catch (const std::bad_alloc&) {
    throw_no_room(slices, total);
  }
  run_on_threads(static_cast<int>(slices.size()), [&](int i) {
    parse_slice(slices[i], records.segments.data() + slices[i].first_segment);
  });

  throw_first_bad(slices.data(), slices.data() + slices.size());
  return records;
}

RecordReader::RecordReader(std::string_view jwg_dat) {
  jwg_dat = without_byte_order_mark(jwg_dat);
  const size_t slice =
      std::clamp(jwg_dat.size() / 64, kSmallestSlice, kLargestSlice);
  slices_ = split_at_lines(
      jwg_dat, static_cast<int>(std::max<size_t>(1, jwg_dat.size() / slice)));
  uint64_t other_lines = 0;
  count_ = count_slices(slices_, other_lines);
  // Room only: the segments are made as they are read, by the threads
  // that read them, rather than zero-filled here first (at 100k records
  // that fill took 1.5 ms on the way to the first band).
  try {
    segments_ = std::allocator<Segment>().allocate(count_);
  } catch (const std::bad_alloc&) {
    throw_no_room(slices_, count_);
  } catch (const std::length_error&) {
    throw_no_room(slices_, count_);
  }
}

RecordReader::~RecordReader() {
  if (segments_) std::allocator<Segment>().deallocate(segments_, count_);
}

void RecordReader::read_up_to(uint64_t count) {
  // The slices that hold segments below `count`.
  const size_t last = static_cast<size_t>(
      std::partition_point(
          slices_.begin(), slices_.end(),
          [&](const Slice& slice) { return slice.first_segment < count; }) -
      slices_.begin());
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (leading_read_ >= last) break;
    // Reads the first slice no thread has taken. When all it needs are
    // taken, it reads ahead rather than wait: the next bands need it.
    size_t i = leading_read_;
    while (i < slices_.size() && slices_[i].state != Slice::State::unread) ++i;
    if (i == slices_.size()) {
      read_.wait(lock);
      continue;
    }
    Slice& slice = slices_[i];
    slice.state = Slice::State::reading;
    lock.unlock();
    try {
      parse_slice(slice, segments_ + slice.first_segment);
    } catch (...) {
      slice.failure = std::current_exception();
    }
    lock.lock();
    slice.state = Slice::State::read;
    while (leading_read_ < slices_.size() &&
           slices_[leading_read_].state == Slice::State::read)
      ++leading_read_;
    read_.notify_all();
  }
  lock.unlock();
  // Read, so no longer changing.
  for (size_t i = 0; i < last; ++i) {
    if (slices_[i].bad_line)
      throw_first_bad(slices_.data(), slices_.data() + i + 1);
    if (slices_[i].failure) std::rethrow_exception(slices_[i].failure);
  }
}

void check_has_records(uint64_t records, std::string_view jwg_dat,
                       const std::string& shown) {
  if (records > 0) return;
  std::string why =
      "there is no line record (a line starting with a space, "
      "\" ax ay bx by\") in " +
      shown + ", so rewriting it would delete the whole selection";
  if (jwg_dat.find('\0') != std::string_view::npos)
    why +=
        "; it holds NUL bytes, so it looks like UTF-16 or binary rather "
        "than the plain text the drawing program writes";
  throw RunError(why);
}
