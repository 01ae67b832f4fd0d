// The output loop, the program's hot spot. The colour records are the same
// for every segment, so the first bands' records are made once (beyond that
// each is formatted as it comes, which keeps memory bounded for any band
// count), and a segment's x texts are the same for all of its bands; band
// texts reuse the previous band's where they repeat. A chunk may start in
// the middle of a segment: its first band then formats its top texts
// afresh, which gives the same bytes as reusing them.
//
// A large output is dealt out in chunks of input lines (or of one
// record's bands, when a record alone would make a chunk too large), each
// parsed, formatted and written by one thread at its offset. The first
// chunks are small, so that writing starts early.
#include "band_output.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "band.h"
#include "fixed6.h"
#include "message.h"
#include "parallel.h"
#include "records.h"

namespace {

constexpr int32_t kCachedColors = 4096;
// Room for one colour record and one band record with their line ends.
constexpr size_t kRecordPairCapacity =
    kColorRecordMaxChars + 2 + kBandRecordMaxChars + 2;
// Below this much output, threads cost more than they save: at 600 KB
// (1k records, n5) they took as long as one, at 2.4 MB (n20) 0.85 of it.
constexpr double kParallelOutput = 1 << 20;
// Chunks are a sixteenth of the output, within these bounds; the first two
// hold at most this many records.
constexpr double kSmallestChunk = 128 << 10;
constexpr double kLargestChunk = kBlockSize;
constexpr double kFirstChunkRecords[] = {32, 256};

// A place in the output: band `band` of the record whose line starts at
// `line`; band 0 of a line that is not a record is the next line.
struct Place {
  const char* line;
  int32_t band;
  bool operator==(const Place& other) const {
    return line == other.line && band == other.band;
  }
};

struct BandJob {
  const Plan& plan;
  const char* end;  // of the lines
  // Colour records with their line ends, back to back: band j's runs from
  // color_starts[j] to color_starts[j + 1].
  std::string colors;
  std::vector<size_t> color_starts;
};

void cache_colors(BandJob& job) {
  const int32_t cached = std::min(job.plan.band_count, kCachedColors);
  for (int32_t j = 0; j < cached; ++j) {
    append_color_record(job.colors, plan_color(job.plan, j));
    job.colors += "\r\n";
    job.color_starts.push_back(job.colors.size());
  }
}

// The line at `line` and where the next one starts.
std::string_view line_at(const BandJob& job, const char* line,
                         const char*& next) {
  std::string_view rest(line, static_cast<size_t>(job.end - line));
  const std::string_view text = next_line(rest);
  next = rest.data();
  return text;
}

// Where the first line that starts at `from` or after it starts; `from` is
// past the first line's start.
const char* line_start_from(const BandJob& job, const char* from) {
  const void* lf =
      std::memchr(from - 1, '\n', static_cast<size_t>(job.end - from) + 1);
  return lf ? static_cast<const char*>(lf) + 1 : job.end;
}

// The first line record at `line` or after it (the end when there is
// none), and in `after` where the line after that one starts.
const char* record_from(const BandJob& job, const char* line,
                        const char*& after) {
  while (line != job.end && !is_line_record(line_at(job, line, after)))
    line = after;
  return line;
}

void write_record_bands(const BandJob& job, const Segment& segment,
                        int32_t first, int32_t last, BlockWriter& writer) {
  const Plan& plan = job.plan;
  const int32_t cached = static_cast<int32_t>(job.color_starts.size() - 1);
  BandTexts texts = start_band_texts(segment);
  for (int32_t j = first; j < last; ++j) {
    char* out = writer.cursor();
    if (j < cached) {
      out = copy_text(
          out, std::string_view(job.colors)
                   .substr(job.color_starts[j],
                           job.color_starts[j + 1] - job.color_starts[j]));
    } else {
      out = write_color_record(out, plan_color(plan, j));
      *out++ = '\r';
      *out++ = '\n';
    }
    // One choice a band: hanging bands reuse their texts, bands across
    // have every number formatted.
    const double offset = band_offset(plan, j);
    out = plan.perpendicular
              ? write_any_band(out, perpendicular_corners(segment, offset,
                                                          plan.band_height))
              : write_band(out, texts,
                           band_corners(segment, offset, plan.band_height));
    *out++ = '\r';
    *out++ = '\n';
    writer.advance(out);
  }
}

// Writes the record pairs from `from` up to `to`, parsing the records on
// the way.
void write_pairs(const BandJob& job, Place from, Place to,
                 BlockWriter& writer) {
  std::string why;
  for (Place at = from; !(at == to);) {
    const char* next = nullptr;
    const std::string_view line = line_at(job, at.line, next);
    if (is_line_record(line)) {
      Segment segment;
      if (!parse_line_record(line, segment, why))
        throw RunError("a line record is not valid");
      const int32_t last = at.line == to.line ? to.band : job.plan.band_count;
      write_record_bands(job, segment, at.band, last, writer);
      if (at.line == to.line) break;
    }
    at = {next, 0};
  }
}

// What the chunks are cut from: output bytes per record pair and input
// bytes per line record, judged from lines spread over the whole drawing
// (record sizes vary from segment to segment).
struct Estimate {
  double pair_size = 0;
  double input_per_record = 0;
};

Estimate estimate(const BandJob& job, std::string_view lines,
                  uint64_t records) {
  constexpr size_t kSamples = 64;
  OutputBuffer buffer(block_buffer_size(kRecordPairCapacity));
  BlockWriter writer(buffer, [](std::string_view) {});
  Segment segment;
  std::string why;
  size_t sampled = 0;
  for (size_t i = 0; i < kSamples; ++i) {
    const char* at = lines.data() + lines.size() / kSamples * i;
    if (at != lines.data()) at = line_start_from(job, at);
    const char* after = nullptr;
    const char* line = record_from(job, at, after);
    if (line == job.end) break;
    if (!parse_line_record(line_at(job, line, after), segment, why)) continue;
    const int32_t band = static_cast<int32_t>(i % job.plan.band_count);
    write_record_bands(job, segment, band, band + 1, writer);
    ++sampled;
  }
  Estimate e;
  e.pair_size = sampled ? static_cast<double>(buffer.size()) /
                              static_cast<double>(sampled)
                        : static_cast<double>(kRecordPairCapacity);
  e.input_per_record = static_cast<double>(lines.size()) /
                       static_cast<double>(std::max<uint64_t>(records, 1));
  return e;
}

// Hands out the chunks in order: whole lines while a record's bands fit in
// a chunk, else one record's bands a part at a time.
struct Dealer {
  const BandJob& job;
  Estimate estimate;
  double chunk_size;  // bytes
  Place next;
  size_t dealt = 0;

  ChunkFormat operator()() {
    if (next.line == job.end) return {};
    const int32_t n = job.plan.band_count;
    double size = chunk_size;
    if (dealt < std::size(kFirstChunkRecords))
      size = std::min(size, kFirstChunkRecords[dealt] * n * estimate.pair_size);
    ++dealt;
    const double pairs = std::max(1.0, size / estimate.pair_size);
    const Place from = next;
    if (pairs < n || from.band > 0) {
      // Within a record: skip to it, then take its bands a part at a time.
      const char* after = nullptr;
      const char* line = record_from(job, from.line, after);
      if (line == job.end) {
        next = {line, 0};
      } else if (from.band + pairs < n) {
        next = {line, from.band + static_cast<int32_t>(pairs)};
      } else {
        next = {after, 0};
      }
    } else {
      const double bytes = pairs / n * estimate.input_per_record;
      const size_t left = static_cast<size_t>(job.end - from.line);
      const size_t step = static_cast<size_t>(std::max(1.0, bytes));
      next = {step >= left ? job.end : line_start_from(job, from.line + step),
              0};
    }
    const Place to = next;
    return [this, from, to](BlockWriter& writer) {
      write_pairs(job, from, to, writer);
    };
  }
};

}  // namespace

uint64_t least_output_size(uint64_t records, const Plan& plan) {
  // "lc10 N\r\n" with at least one digit, and "sl " + 8 numbers of at
  // least "0.000000" + 7 spaces + "\r\n".
  constexpr double kLeastPair = 8 + 3 + 8 * 8 + 7 + 2;
  const double size = kLeastPair * static_cast<double>(records) *
                      static_cast<double>(plan.band_count);
  return size >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(size);
}

uint64_t write_bands(std::string_view lines, uint64_t records, const Plan& plan,
                     const PositionedSink& sink) {
  BandJob job{plan, lines.data() + lines.size(), {}, {0}};
  cache_colors(job);
  const Place start{lines.data(), 0}, end{job.end, 0};
  const int workers = worker_thread_count();
  const Estimate guess =
      workers < 2 || records == 0 ? Estimate{} : estimate(job, lines, records);
  const double output = guess.pair_size * static_cast<double>(records) *
                        static_cast<double>(plan.band_count);
  if (output < kParallelOutput) {
    OutputBuffer buffer(block_buffer_size(kRecordPairCapacity));
    uint64_t written = 0;
    const BlockSink next = in_order(sink, written);
    BlockWriter writer(buffer, next);
    write_pairs(job, start, end, writer);
    writer.flush();
    return written;
  }
  Dealer dealer{job, guess,
                std::clamp(output / 16, kSmallestChunk, kLargestChunk), start};
  return write_chunks(workers, kRecordPairCapacity, std::ref(dealer), sink);
}
