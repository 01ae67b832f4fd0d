// The output loop, the program's hot spot. The colour records are the same
// for every segment, so the first bands' records are made once (beyond that
// each is formatted as it comes, which keeps memory bounded for any band
// count), and a segment's x texts are the same for all of its bands; band
// texts reuse the previous band's where they repeat. A chunk may start in
// the middle of a segment: its first band then formats its top texts
// afresh, which gives the same bytes as reusing them.
//
// A large output is cut into chunks of record pairs, about 1 MiB each as
// judged from the first bands, formatted on worker threads and written in
// order; a chunk that turns out larger is handed on block by block.
#include "band_output.h"

#include <algorithm>
#include <string>

#include "band.h"
#include "fixed6.h"
#include "parallel.h"

namespace {

constexpr int32_t kCachedColors = 4096;
// Room for one colour record and one band record with their line ends.
constexpr size_t kRecordPairCapacity =
    kColorRecordMaxChars + 2 + kBandRecordMaxChars + 2;
constexpr double kChunkTarget = kBlockSize;
// Below this much output, threads cost more than they save.
constexpr uint64_t kParallelOutput = 4 << 20;

struct BandJob {
  const std::vector<Segment>& segments;
  const Plan& plan;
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

// Writes record pairs first .. last - 1, pair p being band p % band_count
// of segment p / band_count.
void write_pairs(const BandJob& job, uint64_t first, uint64_t last,
                 BlockWriter& writer) {
  if (first >= last) return;
  const Plan& plan = job.plan;
  const int32_t cached = static_cast<int32_t>(job.color_starts.size() - 1);
  size_t s = static_cast<size_t>(first / plan.band_count);
  int32_t j = static_cast<int32_t>(first % plan.band_count);
  BandTexts texts = start_band_texts(job.segments[s]);
  for (uint64_t pair = first;;) {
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
    const Segment& segment = job.segments[s];
    const double offset = band_offset(plan, j);
    out = plan.perpendicular
              ? write_any_band(out, perpendicular_corners(segment, offset,
                                                          plan.band_height))
              : write_band(out, texts,
                           band_corners(segment, offset, plan.band_height));
    *out++ = '\r';
    *out++ = '\n';
    writer.advance(out);
    if (++pair == last) break;
    if (++j == plan.band_count) {
      j = 0;
      texts = start_band_texts(job.segments[++s]);
    }
  }
}

// Output bytes per record pair, judged from pairs spread over the whole
// drawing: record sizes vary from segment to segment.
double pair_size_estimate(const BandJob& job, uint64_t pairs) {
  constexpr uint64_t kSamples = 64;
  OutputBuffer buffer(block_buffer_size(kRecordPairCapacity));
  BlockWriter writer(buffer, [](std::string_view) {});
  const uint64_t samples = std::min(pairs, kSamples);
  for (uint64_t i = 0; i < samples; ++i) {
    const uint64_t pair = pairs / samples * i;
    write_pairs(job, pair, pair + 1, writer);
  }
  return static_cast<double>(buffer.size()) / static_cast<double>(samples);
}

}  // namespace

uint64_t least_output_size(const std::vector<Segment>& segments,
                           const Plan& plan) {
  // "lc10 N\r\n" with at least one digit, and "sl " + 8 numbers of at
  // least "0.000000" + 7 spaces + "\r\n". Not a pass over the segments:
  // counting their digits cost 5 % of a whole run of 100k records.
  constexpr double kLeastPair = 8 + 3 + 8 * 8 + 7 + 2;
  const double size = kLeastPair * static_cast<double>(segments.size()) *
                      static_cast<double>(plan.band_count);
  return size >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(size);
}

void write_bands(const std::vector<Segment>& segments, const Plan& plan,
                 const BlockSink& sink) {
  if (segments.empty()) return;
  BandJob job{segments, plan, {}, {0}};
  cache_colors(job);
  const uint64_t pairs =
      segments.size() * static_cast<uint64_t>(plan.band_count);
  const int workers = worker_thread_count();
  const double pair_size = workers < 2 ? 0 : pair_size_estimate(job, pairs);
  if (pair_size * static_cast<double>(pairs) <
      static_cast<double>(kParallelOutput)) {
    OutputBuffer buffer(block_buffer_size(kRecordPairCapacity));
    BlockWriter writer(buffer, sink);
    write_pairs(job, 0, pairs, writer);
    writer.flush();
    return;
  }
  // Chunks aim at a block; the workers' buffers take a tenth more before
  // one has to wait for the writer.
  const uint64_t per_chunk =
      std::max<uint64_t>(1, static_cast<uint64_t>(kChunkTarget / pair_size));
  const uint64_t chunks = (pairs + per_chunk - 1) / per_chunk;
  write_chunks_in_order(
      static_cast<size_t>(chunks), workers, kRecordPairCapacity,
      [&](size_t chunk, BlockWriter& writer) {
        const uint64_t first = chunk * per_chunk;
        write_pairs(job, first, std::min(pairs, first + per_chunk), writer);
      },
      sink);
}
