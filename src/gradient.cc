// The output loop. The colour records are the same for every segment, so
// they are made once (for the first bands; beyond that band counts are too
// large to cache and each is formatted as it comes), and a segment's x texts
// are the same for all of its bands.
#include "gradient.h"

#include <algorithm>
#include <string>

#include "fixed6.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr int32_t kCachedColors = 1 << 16;

}  // namespace

void write_bands(const std::vector<Segment>& segments, const ColorRamp& ramp,
                 int32_t band_count, double band_height,
                 const BlockSink& sink) {
  const int32_t cached = std::min(band_count, kCachedColors);
  std::vector<std::string> color_records(cached);
  for (int32_t j = 0; j < cached; ++j) {
    append_color_record(color_records[j], ramp, j);
    color_records[j] += "\r\n";
  }

  std::string block;
  block.reserve(kBlockSize + 1024);
  std::string axt, bxt;
  for (const Segment& segment : segments) {
    axt.clear();
    bxt.clear();
    append_fixed6(axt, segment.ax);
    append_fixed6(bxt, segment.bx);
    for (int32_t j = 0; j < band_count; ++j) {
      if (j < cached) {
        block += color_records[j];
      } else {
        append_color_record(block, ramp, j);
        block += "\r\n";
      }
      append_band(block, axt, bxt, segment.ay, segment.by, j * band_height,
                  band_height);
      block += "\r\n";
      if (block.size() >= kBlockSize) {
        sink(block);
        block.clear();
      }
    }
  }
  if (!block.empty()) sink(block);
}
