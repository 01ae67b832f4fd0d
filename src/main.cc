// gradbands: rewrites the exchange file so that every line segment in it
// becomes a stack of coloured bands. The run: options, settings, colour
// ramp, read and check every record, write the bands (or the preview),
// replace the file. This is the one place where errors become a message and
// an exit status.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "band.h"
#include "band_output.h"
#include "color_ramp.h"
#include "console.h"
#include "exchange_file.h"
#include "message.h"
#include "preview.h"
#include "records.h"
#include "settings.h"
#include "temp_file.h"

#ifdef __MINGW32__
// Arguments arrive as the platform splits them: "*" is not a file list.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

constexpr int kExitFileProblem = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: gradbands [sN] [eN] [nN] [hN]\n"
    "       gradbands --preview FILE.svg [sN] [eN] [nN] [hN]\n"
    "\n"
    "Rewrites jwc_temp.txt in the current directory: every line record\n"
    "(a line starting with a space: \" ax ay bx by\") becomes a stack of\n"
    "bands below the segment, coloured from the start toward the end colour.\n"
    "Every other line is dropped.\n"
    "\n"
    "Settings (a letter, either case, followed directly by a whole number):\n"
    "  sN  start colour, default 5658198 (0x565656)\n"
    "  eN  end colour, default 16777215 (0xFFFFFF)\n"
    "  nN  number of bands, at least 1, default 20\n"
    "  hN  total height of the bands, default 1000 (negative: upward)\n"
    "Colours are decimal, packed as blue * 65536 + green * 256 + red: the low\n"
    "byte is red, the middle byte green, the high byte blue.\n"
    "\n"
    "Examples:\n"
    "  gradbands n5 h100             5 bands of 20 units\n"
    "  gradbands s255 e16711680 n10  red to blue in 10 bands\n"
    "  gradbands --preview p.svg n8  write p.svg, leave jwc_temp.txt alone\n"
    "\n"
    "Options:\n"
    "  --preview FILE  check jwc_temp.txt, draw the result as an SVG picture\n"
    "                  in FILE and print what a run would do, instead of\n"
    "                  rewriting jwc_temp.txt: try new settings this way\n"
    "  --help          show this text (also /?, -?, -h, -help)\n"
    "  --version       show the version\n"
    "\n"
    "Exit status: 0 done (also for --help, --version and a preview);\n"
    "1 jwc_temp.txt missing, malformed or not replaceable (it is left\n"
    "unchanged); 2 bad command line.\n";

// A preview must never replace the file it previews.
bool names_exchange_file(const std::string& preview) {
  const std::filesystem::path path = std::filesystem::u8path(preview);
  std::error_code ec;
  if (std::filesystem::equivalent(path, kExchangeFileName, ec)) return true;
  return path.lexically_normal() == std::filesystem::path(kExchangeFileName);
}

void report(const std::string& what, bool file_unchanged) {
  std::string line = "gradbands: " + what;
  if (file_unchanged)
    line += std::string("; \"") + kExchangeFileName + "\" was left unchanged";
  print_error(line + "\n");
}

int run(const std::vector<std::string>& args) {
  Options options;
  Settings settings;
  ColorRamp ramp;
  try {
    options = read_options(args);
    if (options.help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (options.version) {
      std::puts("gradbands " GRADBANDS_VERSION);
      return 0;
    }
    if (options.preview && names_exchange_file(*options.preview))
      throw std::invalid_argument("the preview cannot be written over \"" +
                                  std::string(kExchangeFileName) + "\"");
    apply_command_line(options.setting_args, settings);
    check_settings(settings);
    ramp = prepare_ramp(settings.start_color, settings.end_color,
                        settings.band_count);
  } catch (const std::exception& e) {
    report(e.what(), true);
    return kExitUsage;
  }

  try {
    const std::string bytes = read_exchange_file(kExchangeFileName);
    const Records records = parse_line_records(bytes);
    const double band_height = settings.total_height / settings.band_count;
    if (options.preview) {
      uint64_t left_out = 0;
      replace_file(std::filesystem::u8path(*options.preview),
                   "the preview " + quoted_text(*options.preview),
                   [&](const BlockSink& sink) {
                     left_out = write_preview(records.segments, settings, ramp,
                                              band_height, sink);
                   });
      std::puts(preview_summary(records, settings, ramp, band_height).c_str());
      if (left_out)
        print_error("gradbands: " + std::to_string(left_out) +
                    " bands with coordinates that are not finite were left "
                    "out of the preview\n");
    } else {
      replace_file(kExchangeFileName, quoted_text(kExchangeFileName),
                   [&](const BlockSink& sink) {
                     write_bands(records.segments, ramp, settings.band_count,
                                 band_height, sink);
                   });
    }
  } catch (const RunError& e) {
    report(e.what(), e.file_unchanged);
    return kExitFileProblem;
  } catch (const std::exception& e) {
    report(e.what(), true);
    return kExitFileProblem;
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
// The wide command line: the runtime's narrow one passes through the ANSI
// code page, which loses names outside it and maps look-alikes to plain
// letters (a fullwidth n would become a setting's "n").
int wmain(int argc, wchar_t** argv) {
  install_cleanup_handlers();
  const int status = run(utf8_arguments(argc, argv));
  std::fflush(stdout);
  if (should_wait_for_enter(status, read_console_facts())) wait_for_enter();
  return status;
}
#else
int main(int argc, char** argv) {
  install_cleanup_handlers();
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
