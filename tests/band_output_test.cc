#include "band_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>

#include "band.h"
#include "message.h"
#include "records.h"

namespace {

Plan plan_of(int32_t start, int32_t end, int32_t band_count,
             double total_height) {
  Settings settings;
  settings.start_color = start;
  settings.end_color = end;
  settings.band_count = band_count;
  settings.total_height = total_height;
  return make_plan(settings);
}

struct Blocks {
  size_t count = 0, largest = 0;
};

// What write_bands puts at its offsets, from whichever threads.
std::string written_of(const std::vector<Segment>& segments, const Plan& plan,
                       Blocks* blocks = nullptr) {
  std::mutex mutex;
  std::string out;
  const uint64_t size =
      write_bands(segments, plan, [&](uint64_t offset, std::string_view block) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (out.size() < offset + block.size())
          out.resize(offset + block.size());
        out.replace(offset, block.size(), block);
        if (!blocks) return;
        ++blocks->count;
        blocks->largest = std::max(blocks->largest, block.size());
      });
  EXPECT_EQ(size, out.size());
  return out;
}

std::string written(const std::vector<Segment>& segments, int32_t start,
                    int32_t end, int32_t band_count, double total_height,
                    Blocks* blocks = nullptr) {
  return written_of(segments, plan_of(start, end, band_count, total_height),
                    blocks);
}

TEST(WriteBands, ColourAndBandRecordsAlternate) {
  EXPECT_EQ(written({{0, 0, 100, 0}}, 5658198, 16777215, 3, 30),
            "lc10 5658198\r\n"
            "sl 0.000000 0.000000 100.000000 0.000000 100.000000 -10.000000 "
            "0.000000 -10.000000\r\n"
            "lc10 11184810\r\n"
            "sl 0.000000 -10.000000 100.000000 -10.000000 100.000000 "
            "-20.000000 0.000000 -20.000000\r\n"
            "lc10 16711422\r\n"
            "sl 0.000000 -20.000000 100.000000 -20.000000 100.000000 "
            "-30.000000 0.000000 -30.000000\r\n");
  EXPECT_EQ(written({}, 0, 0, 20, 50), "");
}

TEST(WriteBands, OffsetIsAProductNotARunningSum) {
  // With 0.1-high bands a running sum drifts from j * 0.1 by band 30.
  const std::string out = written({{0, 0, 1, 0}}, 0, 0, 100, 10);
  std::string expected;
  for (int j = 0; j < 100; ++j) {
    expected += "lc10 0\r\n";
    expected += line_to_band(" 0 0 1 0", j * 0.1, 0.1) + "\r\n";
  }
  EXPECT_EQ(out, expected);
}

TEST(WriteBands, LargeOutputComesInBoundedBlocks) {
  // Two segments across more bands than the colour records cached.
  const int32_t bands = 20000;
  Blocks blocks;
  const std::string out =
      written({{1, 2, 3, 4}, {5, 6, 7, 8}}, 0, 0xFFFFFF, bands, bands, &blocks);
  EXPECT_GE(blocks.count, 3u);
  EXPECT_LE(blocks.largest, kBlockSize * 11 / 10);
  const ColorRamp ramp = prepare_ramp(0, 0xFFFFFF, bands);
  // The last band of the second segment, past the cache.
  std::string tail;
  append_color_record(tail, band_color(ramp, bands - 1));
  tail += "\r\n" + line_to_band(" 5 6 7 8", (bands - 1) * 1.0, 1) + "\r\n";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 2u * 2 * bands);
}

// Past a few MiB the output is formatted on several threads in chunks that
// start mid-segment: the bytes must be those of one record after another.
TEST(WriteBands, ThreadedOutputIsTheSameBytes) {
  std::vector<Segment> segments;
  for (int i = 0; i < 2500; ++i)
    segments.push_back({i * 0.37, -i * 1.1, 1e5 - i, i * 0.01 + 0.5});
  const int32_t bands = 57;
  const double total = 1000.0 / 3;
  const double height = total / bands;
  const ColorRamp ramp = prepare_ramp(255, 16711680, bands);
  Blocks blocks;
  const std::string out =
      written(segments, 255, 16711680, bands, total, &blocks);
  std::string expected;
  for (const Segment& s : segments) {
    char line[400];
    std::snprintf(line, sizeof line, " %.17g %.17g %.17g %.17g", s.ax, s.ay,
                  s.bx, s.by);
    for (int32_t j = 0; j < bands; ++j) {
      append_color_record(expected, band_color(ramp, j));
      expected += "\r\n" + line_to_band(line, j * height, height) + "\r\n";
    }
  }
  ASSERT_GT(expected.size(), 8u << 20);
  EXPECT_TRUE(out == expected)
      << "first difference at "
      << std::mismatch(out.begin(), out.end(), expected.begin(), expected.end())
                 .first -
             out.begin();
  EXPECT_LE(blocks.largest, kBlockSize * 11 / 10);
}

// Chunks are sized from the first segment's bands; a drawing whose later
// records are far longer must still reach the sink in blocks of about
// 1 MiB.
TEST(WriteBands, BlocksStayBoundedWhenRecordSizesVary) {
  std::vector<Segment> segments = {{0, 0, 0, 0}};
  segments.resize(1 + 600, Segment{-1.7e308, -1.7e308, -1.7e308, -1.7e308});
  Blocks blocks;
  const std::string out =
      written(segments, 5658198, 16777215, 20, 1000, &blocks);
  ASSERT_GT(out.size(), 20u << 20);
  EXPECT_LE(blocks.largest, kBlockSize * 11 / 10);
}

TEST(WriteBands, AFailingSinkStopsTheRun) {
  const std::vector<Segment> segments(20000, {1, 2, 3, 4});
  std::atomic<size_t> blocks{0};
  EXPECT_THROW(write_bands(segments, plan_of(0, 0, 20, 100),
                           [&](uint64_t, std::string_view) {
                             if (++blocks == 3)
                               throw std::runtime_error("full");
                           }),
               std::runtime_error);
  // Far from all 37 blocks: a thread held up mid-throw lets the others
  // write on for a while (WriteChunks.NoBlockIsWrittenAfterAFailure counts
  // exactly).
  EXPECT_LE(blocks, 18u);
}

}  // namespace

namespace {

// Segments whose numbers need from one to six digits before the point, so
// that record sizes vary as in a real drawing.
std::vector<Segment> varied_segments(size_t count) {
  std::vector<Segment> segments;
  double scale = 1;
  for (size_t i = 0; i < count; ++i) {
    scale = i % 7 == 0 ? 1 : scale * 10;
    const double x = scale * (1 + static_cast<double>(i % 13) / 17);
    segments.push_back({-x, x / 3, x * 0.7, -x / 9});
  }
  return segments;
}

TEST(ExpectedOutputSize, IsNearTheBytesWritten) {
  const std::vector<Segment> segments = varied_segments(1000);
  std::vector<Segment> sample;
  for (size_t i = 0; i < 64; ++i)
    sample.push_back(segments[segments.size() / 64 * i]);
  GradientOptions across;
  across.perpendicular = true;
  struct Case {
    int32_t bands;
    GradientOptions options;
  };
  for (const Case& c :
       {Case{1, {}}, Case{3, {}}, Case{200, {}}, Case{13, across}}) {
    Settings settings;
    settings.band_count = c.bands;
    const Plan plan = make_plan(settings, c.options);
    const double real = static_cast<double>(written_of(segments, plan).size());
    const double expected = static_cast<double>(expected_output_size(
        sample.data(), sample.size(), segments.size(), plan));
    EXPECT_NEAR(expected / real, 1, 0.03) << c.bands;
  }
}

TEST(ExpectedOutputSize, SampleOfEverySegmentAtOneBandIsExact) {
  // Enough records that the output could pass a block.
  const std::vector<Segment> segments = varied_segments(500);
  const Plan plan = plan_of(0, 0xFFFFFF, 1, 10);
  EXPECT_EQ(expected_output_size(segments.data(), segments.size(),
                                 segments.size(), plan),
            written_of(segments, plan).size());
  EXPECT_EQ(expected_output_size(nullptr, 0, 1000, plan), 0u);
  // One block is written at once, and its write reserves it exactly.
  EXPECT_EQ(expected_output_size(segments.data(), 50, 50, plan), 0u);
}

}  // namespace
