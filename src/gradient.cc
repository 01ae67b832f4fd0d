// The output loop, the program's hot spot: one reusable block buffer filled
// through raw pointers and handed to the sink at about 1 MiB. The colour
// records are the same for every segment, so the first bands' records are
// made once (beyond that each is formatted as it comes, which keeps memory
// bounded for any band count), and a segment's x texts are the same for all
// of its bands; band texts reuse the previous band's where they repeat.
#include "gradient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fixed6.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr int32_t kCachedColors = 4096;
// Room for one colour record and one band record with their line ends.
constexpr size_t kRecordPairCapacity =
    kColorRecordMaxChars + 2 +
    band_record_capacity(kFixed6MaxChars, kFixed6MaxChars) + 2;

}  // namespace

void write_bands(const std::vector<Segment>& segments, const ColorRamp& ramp,
                 int32_t band_count, double band_height,
                 const BlockSink& sink) {
  // Colour records with their line ends, back to back: band j's runs from
  // color_starts[j] to color_starts[j + 1].
  const int32_t cached = std::min(band_count, kCachedColors);
  std::string colors;
  std::vector<size_t> color_starts = {0};
  for (int32_t j = 0; j < cached; ++j) {
    append_color_record(colors, ramp, j);
    colors += "\r\n";
    color_starts.push_back(colors.size());
  }

  std::string block(kBlockSize + kRecordPairCapacity, '\0');
  char* const start = block.data();
  char* const limit = start + kBlockSize;
  char* out = start;
  BandTexts texts;
  for (const Segment& segment : segments) {
    start_band_texts(texts, segment);
    for (int32_t j = 0; j < band_count; ++j) {
      if (j < cached) {
        out = copy_text(out, std::string_view(colors).substr(
                                 color_starts[j],
                                 color_starts[j + 1] - color_starts[j]));
      } else {
        out = write_color_record(out, ramp, j);
        *out++ = '\r';
        *out++ = '\n';
      }
      out = write_band(out, texts, segment, j * band_height, band_height);
      *out++ = '\r';
      *out++ = '\n';
      if (out >= limit) {
        sink(std::string_view(start, out - start));
        out = start;
      }
    }
  }
  if (out != start) sink(std::string_view(start, out - start));
}
