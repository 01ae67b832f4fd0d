// The output loop, the program's hot spot. The colour records are the same
// for every segment, so the first bands' records are made once (beyond that
// each is formatted as it comes, which keeps memory bounded for any band
// count), and a segment's x texts are the same for all of its bands; band
// texts reuse the previous band's where they repeat. A chunk may start in
// the middle of a segment: its first band then formats its top texts
// afresh, which gives the same bytes as reusing them.
//
// A large output is dealt out in chunks of record pairs, each formatted
// and written by one thread at its offset. The first chunks are small, so
// that writing starts early.
#include "band_output.h"

#include <algorithm>
#include <cmath>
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
constexpr size_t kSmallBlock = 64 << 10;
// Chunks are a forty-eighth of the output, within these bounds, so that
// the threads end together (10k records, 22 MB: 0.91 of the time a
// sixteenth took); the first two hold at most this many records.
constexpr double kChunksPerOutput = 48;
constexpr double kSmallestChunk = 128 << 10;
constexpr double kLargestChunk = kBlockSize;
constexpr double kFirstChunkRecords[] = {32, 256};

struct BandJob {
  const Plan& plan;
  const SegmentSource& source;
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

void write_record_bands(const BandJob& job, const Segment& segment,
                        int32_t first, int32_t last, BlockWriter& writer) {
  const Plan& plan = job.plan;
  const int32_t cached = static_cast<int32_t>(job.color_starts.size() - 1);
  // Bands across format every number: only hanging bands need the texts.
  // Theirs can overflow where the end points are far apart, which the
  // file must never hold (the run names the record).
  BandTexts texts;
  if (!plan.perpendicular)
    texts = start_band_texts(segment);
  else if (!bands_are_finite(plan, segment))
    throw RunError(kBandsNotFinite);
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

// Writes record pairs `from` up to `to`, counted over the whole output
// (pair k is band k % band_count of segment k / band_count).
void write_pairs(const BandJob& job, uint64_t from, uint64_t to,
                 BlockWriter& writer) {
  const uint64_t n = static_cast<uint64_t>(job.plan.band_count);
  if (from < to && job.source.ready) job.source.ready((to - 1) / n + 1);
  for (uint64_t at = from; at < to;) {
    const uint64_t record = at / n;
    const int32_t first = static_cast<int32_t>(at % n);
    const int32_t last = static_cast<int32_t>(std::min(to - record * n, n));
    write_record_bands(job, job.source.segments[record], first, last, writer);
    at = record * n + static_cast<uint64_t>(last);
  }
}

// Output bytes per record pair, the mean over `samples` pairs: the pair of
// band i % band_count of segment `segment_at(i)`.
template <typename SegmentAt>
double mean_pair_size(const BandJob& job, size_t samples,
                      const SegmentAt& segment_at) {
  // A small buffer, counted as it fills: the estimate is made before the
  // run's own buffers are taken, and stays clear of a mapping of its own.
  constexpr size_t kSampleBlock = 16 << 10;
  OutputBuffer buffer = needed_buffer(kSampleBlock + kRecordPairCapacity);
  uint64_t bytes = 0;
  BlockWriter writer(
      buffer, [&](std::string_view block) { bytes += block.size(); },
      kSampleBlock);
  for (size_t i = 0; i < samples; ++i) {
    const int32_t band = static_cast<int32_t>(i % job.plan.band_count);
    write_record_bands(job, segment_at(i), band, band + 1, writer);
  }
  writer.flush();
  return samples ? static_cast<double>(bytes) / static_cast<double>(samples)
                 : static_cast<double>(kRecordPairCapacity);
}

constexpr size_t kSizeSamples = 64;

// Output bytes per record pair, judged from segments spread over the
// first records (record sizes vary from segment to segment; the first ones
// are read before the others).
double pair_size(const BandJob& job) {
  const SegmentSource& source = job.source;
  const uint64_t window = std::min(source.count, kSizeSampleRecords);
  if (source.ready) source.ready(window);
  const size_t samples =
      static_cast<size_t>(std::min<uint64_t>(kSizeSamples, window));
  return mean_pair_size(job, samples, [&](size_t i) -> const Segment& {
    return source.segments[window / samples * i];
  });
}

// An output that cannot reach the parallel size, however long its records,
// is written at once, in one block.
bool written_at_once(uint64_t pairs) {
  return static_cast<double>(pairs) * kRecordPairCapacity < kParallelOutput;
}

// Hands out the chunks in order, each a range of record pairs.
struct Dealer {
  const BandJob& job;
  double pair_size;
  double chunk_size;  // bytes
  uint64_t next = 0, end = 0;
  size_t dealt = 0;

  ChunkFormat operator()() {
    if (next == end) return {};
    double size = chunk_size;
    if (dealt < std::size(kFirstChunkRecords))
      size = std::min(
          size, kFirstChunkRecords[dealt] * job.plan.band_count * pair_size);
    ++dealt;
    const uint64_t pairs =
        static_cast<uint64_t>(std::max(1.0, size / pair_size));
    const uint64_t from = next;
    next = pairs >= end - from ? end : from + pairs;
    return [this, from, to = next](BlockWriter& writer) {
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

uint64_t write_bands(const SegmentSource& source, const Plan& plan,
                     const PositionedSink& sink) {
  BandJob job{plan, source, {}, {0}};
  cache_colors(job);
  const uint64_t pairs = source.count * static_cast<uint64_t>(plan.band_count);
  // No threads to count and no records to sample.
  const bool small = written_at_once(pairs);
  const int workers = small ? 1 : worker_thread_count();
  const double size = workers < 2 ? 0 : pair_size(job);
  const double output = size * static_cast<double>(pairs);
  if (output < kParallelOutput) {
    // A small output's buffer is taken from the heap rather than mapped
    // for the run: its records fit one such block but where they are odd.
    const size_t block = small ? kSmallBlock : kBlockSize;
    OutputBuffer buffer = needed_buffer(block + kRecordPairCapacity);
    uint64_t written = 0;
    BlockWriter writer(buffer, in_order(sink, written), block);
    write_pairs(job, 0, pairs, writer);
    writer.flush();
    return written;
  }
  Dealer dealer{
      job, size,
      std::clamp(output / kChunksPerOutput, kSmallestChunk, kLargestChunk), 0,
      pairs};
  return write_chunks(workers, kRecordPairCapacity, std::ref(dealer), sink);
}

uint64_t expected_output_size(const Segment* sample, size_t sample_count,
                              uint64_t records, const Plan& plan) {
  // One block's one write reserves exactly what it writes.
  if (sample_count == 0 ||
      written_at_once(records * static_cast<uint64_t>(plan.band_count)))
    return 0;
  const SegmentSource none;
  BandJob job{plan, none, {}, {0}};
  cache_colors(job);
  const double size =
      mean_pair_size(job, sample_count,
                     [&](size_t i) -> const Segment& { return sample[i]; }) *
      static_cast<double>(records) * static_cast<double>(plan.band_count);
  return size >= 1.8e19 ? UINT64_MAX
                        : static_cast<uint64_t>(std::llround(size));
}
