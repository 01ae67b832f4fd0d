// gradbands: rewrites the exchange file so that every line segment in it
// becomes a stack of coloured bands. The run: settings, colour ramp, read
// and check every record, write the bands, replace the file. This is the one
// place where errors become a message and an exit status.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "band.h"
#include "color_ramp.h"
#include "exchange_file.h"
#include "gradient.h"
#include "settings.h"

#ifdef __MINGW32__
// Arguments arrive as the platform splits them: "*" is not a file list.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

constexpr int kExitFileProblem = 1;
constexpr int kExitUsage = 2;

void report(const std::string& what) {
  std::fprintf(stderr, "gradbands: %s; \"%s\" was left unchanged\n",
               what.c_str(), kExchangeFileName);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  ColorRamp ramp;
  try {
    apply_command_line(std::vector<std::string>(argv + 1, argv + argc),
                       settings);
    check_settings(settings);
    ramp = prepare_ramp(settings.start_color, settings.end_color,
                        settings.band_count);
  } catch (const std::exception& e) {
    report(e.what());
    return kExitUsage;
  }

  try {
    const std::string bytes = read_exchange_file(kExchangeFileName);
    const std::vector<Segment> segments = parse_line_records(bytes);
    const double band_height = settings.total_height / settings.band_count;
    replace_file(kExchangeFileName, [&](const BlockSink& sink) {
      write_bands(segments, ramp, settings.band_count, band_height, sink);
    });
  } catch (const std::exception& e) {
    report(e.what());
    return kExitFileProblem;
  }
  return 0;
}
