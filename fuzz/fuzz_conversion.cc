// libFuzzer target: arbitrary bytes as a command line and an exchange file,
// driven through the whole conversion in memory. Input layout: the
// arguments, separated by LF, then a NUL byte, then the file's bytes.
//
// Besides crashes and undefined behaviour it checks the output's shape: only
// "lc10 " and "sl " lines, each ending in CR LF, 2 * band_count of them per
// line record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "band_output.h"
#include "message.h"
#include "plan.h"
#include "records.h"
#include "settings_reader.h"

namespace {

// Keeps each input fast: the output grows as band_count * records.
constexpr int64_t kMaxBandRecords = 20000;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "output check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view arg_text =
      nul == std::string_view::npos ? std::string_view() : input.substr(0, nul);
  const std::string_view file =
      nul == std::string_view::npos ? input : input.substr(nul + 1);

  std::vector<std::string> args;
  for (size_t start = 0; start <= arg_text.size() && !arg_text.empty();) {
    const size_t lf = std::min(arg_text.find('\n', start), arg_text.size());
    args.emplace_back(arg_text.substr(start, lf - start));
    start = lf + 1;
  }

  Plan plan;
  std::vector<Segment> segments;
  try {
    Settings settings;
    read_settings(args, settings);
    plan = make_plan(settings);
    segments = parse_line_records(file).segments;
  } catch (const RunError&) {
    return 0;
  }
  if (static_cast<int64_t>(segments.size()) * plan.band_count > kMaxBandRecords)
    return 0;

  std::string out;
  // Blocks come from several threads once the output passes 1 MiB.
  std::mutex mutex;
  write_bands(segments, plan, [&](uint64_t offset, std::string_view block) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (out.size() < offset + block.size()) out.resize(offset + block.size());
    out.replace(offset, block.size(), block);
  });

  size_t lines = 0, start = 0;
  while (start < out.size()) {
    const size_t lf = out.find('\n', start);
    check(lf != std::string::npos, "last line without LF");
    check(lf > start && out[lf - 1] == '\r', "line end is not CR LF");
    const std::string_view line(out.data() + start, lf - 1 - start);
    check(line.find('\r') == std::string_view::npos, "stray CR");
    const bool color = lines % 2 == 0;
    check(line.substr(0, color ? 5 : 3) == (color ? "lc10 " : "sl "),
          "line is neither a colour record nor a band record in turn");
    ++lines;
    start = lf + 1;
  }
  check(lines == 2 * segments.size() * plan.band_count,
        "not 2 * band_count lines per line record");
  return 0;
}
