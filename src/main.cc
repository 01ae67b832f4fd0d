// gradbands: rewrites the exchange file so that every line segment in it
// becomes a stack of coloured bands. The run: options, settings, plan, read
// the file and its records, write the bands (or the preview), replace the
// file. This is the one place where errors become a message and an
// exit status.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "band.h"
#include "band_output.h"
#include "console.h"
#include "exchange_file.h"
#include "file_system.h"
#include "message.h"
#include "options.h"
#include "plan.h"
#include "preview.h"
#include "preview_summary.h"
#include "records.h"
#include "replace_file.h"
#include "settings_reader.h"
#include "shape_output.h"
#include "temp_file.h"
#include "usage.h"
#include "viewer.h"

#ifdef __MINGW32__
// Arguments arrive as the platform splits them: "*" is not a file list.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

// A preview must never replace the file it previews.
bool names_exchange_file(const std::string& preview) {
  const std::filesystem::path path = std::filesystem::u8path(preview);
  std::error_code ec;
  if (std::filesystem::equivalent(path, kExchangeFileName, ec)) return true;
  return path.lexically_normal() == std::filesystem::path(kExchangeFileName);
}

void report(const std::string& what, bool file_unchanged) {
  std::string line = "gradbands: " + what;
  // A command-line mistake is found before the file is looked for: with
  // no file there is nothing to leave unchanged.
  std::error_code ec;
  if (file_unchanged && std::filesystem::exists(kExchangeFileName, ec))
    line += std::string("; \"") + kExchangeFileName + "\" was left unchanged";
  print_error(line + "\n");
}

// Writes `text` to standard output; a full disk or a closed pipe there is
// a failure like any other, not a silent success.
void print_out(const std::string& text, const std::string& what) {
  if (print_output(text)) return;
  const int error = errno;
  std::clearerr(stdout);
  throw RunError(what + " could not be written to standard output (" +
                     std::strerror(error) + ")",
                 false);
}

// The shape modes can write fewer records than segments (a filled square
// of n bands takes n), so they promise nothing.
uint64_t least_size(const Records& records, const Plan& plan) {
  return shape_mode(plan) ? 0
                          : least_output_size(records.segments.size(), plan);
}

// About how large the bands of `records` segments will be, judged from up
// to 64 spread over the first `known` of them, so that the new file's
// reservation fits it.
uint64_t expected_size(const Segment* segments, uint64_t known,
                       uint64_t records, const Plan& plan) {
  constexpr uint64_t kSamples = 64;
  const uint64_t count = std::min(kSamples, known);
  std::vector<Segment> sample;
  for (uint64_t i = 0; i < count; ++i)
    sample.push_back(segments[known / count * i]);
  return expected_output_size(sample.data(), sample.size(), records, plan);
}

// Writes the picture and says what the run would do, then makes the run's
// own checks, so that a dry run fails where the run would. True when a
// viewer was started on the picture.
bool run_preview(const Options& options, const std::vector<std::string>& notes,
                 const ExchangeFile& file, const Records& records,
                 const Plan& plan) {
  const std::string& preview = *options.preview;
  uint64_t left_out = 0;
  replace_file(std::filesystem::u8path(preview),
               "the preview " + quoted_text(preview),
               {least_preview_size(records.segments, plan), 0},
               [&](const PositionedSink& sink) {
                 uint64_t written = 0;
                 left_out = write_preview(without_byte_order_mark(file.bytes),
                                          records.segments, plan,
                                          in_order(sink, written));
               });
  // The run goes on past the preview's rename: signals may end it again.
  release_cleanup_signals();
  std::string said = preview_summary(records, plan, preview) + "\n";
  const std::string steps = steps_note(plan);
  if (!steps.empty()) said += "note: " + steps + "\n";
  for (const std::string& note : notes) said += "note: " + note + "\n";
  print_out(said, "the summary");
  if (left_out)
    print_error("gradbands: " + std::to_string(left_out) +
                " bands with coordinates that are not finite were left "
                "out of the preview\n");
  std::string why;
  const bool shown =
      options.show && open_in_viewer(std::filesystem::u8path(preview), why);
  if (options.show && !shown)
    print_error(
        "gradbands: note: the preview was written, but no viewer could be "
        "started: " +
        why + "\n");
  check_has_records(records.segments.size(), file.bytes,
                    quoted_text(kExchangeFileName));
  check_replaceable(kExchangeFileName, quoted_text(kExchangeFileName),
                    least_size(records, plan));
  return shown;
}

// Bands that need no look at every segment before the first is written
// (all but the shapes') have their records read while they are written,
// on the same threads. A bad record is still the message and leaves the
// file unchanged: nothing is committed before every record is read and
// every band checked, and whatever else failed, the records left are
// read for a bad one, then checked for bands that are not finite, which
// come next.
void write_while_reading(const ExchangeFile& file, const Plan& plan) {
  RecordReader reader(file.bytes);
  check_has_records(reader.count(), file.bytes, quoted_text(kExchangeFileName));
  ReplaceChecks checks;
  checks.read = &file.stamp;
  checks.read_bytes = file.bytes;
  try {
    // The expectation is judged from the first records, read here (a bad
    // one among them is caught below like any other).
    const uint64_t known = std::min(reader.count(), kSizeSampleRecords);
    reader.read_up_to(known);
    const NewFileSize size{
        least_output_size(reader.count(), plan),
        expected_size(reader.segments(), known, reader.count(), plan)};
    replace_file(
        kExchangeFileName, quoted_text(kExchangeFileName), size,
        [&](const PositionedSink& sink) {
          write_bands({reader.segments(), reader.count(),
                       [&](uint64_t count) { reader.read_up_to(count); }},
                      plan, sink);
          reader.finish();
        },
        checks);
  } catch (const RunError& failure) {
    std::optional<RunError> bad;
    try {
      reader.finish();
      check_bands_finite(without_byte_order_mark(file.bytes), reader.segments(),
                         reader.count(), plan);
    } catch (const RunError& error) {
      bad = error;
    }
    // The failure may be the bad record itself, with what the roll-back
    // left said after it.
    const std::string_view said = failure.what();
    if (bad && said.substr(0, std::strlen(bad->what())) != bad->what())
      throw *bad;
    throw;
  }
}

// What the run ended with, and what it printed for the user to read.
struct Outcome {
  int status = 0;
  Printed printed = Printed::nothing;
};

Outcome run(const std::vector<std::string>& args) {
  const Outcome informed{0, Printed::information};
  try {
    const Options options = read_options(args);
    if (options.help) {
      print_out(usage_text(), "the help");
      return informed;
    }
    if (options.version) {
      print_out("gradbands " GRADBANDS_VERSION "\n", "the version");
      return informed;
    }
    if (options.preview && names_exchange_file(*options.preview))
      throw UsageError("the preview cannot be written over \"" +
                       std::string(kExchangeFileName) + "\"");
    Settings settings;
    const SettingsRead read = read_settings(options.setting_args, settings);
    GradientOptions gradient = options.gradient;
    gradient.start_or_end_given = read.start_or_end_given;
    const Plan plan = make_plan(settings, gradient);
    if (options.preview) {
      const std::string problem = unusable_file_name(
          std::filesystem::u8path(*options.preview), temp_name_suffix_length());
      if (!problem.empty())
        throw RunError("cannot write the preview " +
                       quoted_text(*options.preview) + ": " + problem);
    }

    // Every record is read and checked before anything is committed (for
    // the preview and the shapes, which need every segment, before anything
    // is written): a bad one is the message, whatever else would fail, and
    // the file is left unchanged.
    const ExchangeFile file = read_exchange_file(kExchangeFileName);
    if (!options.preview && !shape_mode(plan)) {
      write_while_reading(file, plan);
      return {};
    }
    const Records records = parse_line_records(file.bytes);
    check_bands_finite(without_byte_order_mark(file.bytes), records.segments,
                       plan);
    if (options.preview) {
      // Once the viewer shows the picture, it is what the user reads.
      if (run_preview(options, read.notes, file, records, plan)) return {};
      return informed;
    }
    check_has_records(records.segments.size(), file.bytes,
                      quoted_text(kExchangeFileName));
    ReplaceChecks checks;
    checks.read = &file.stamp;
    checks.read_bytes = file.bytes;
    replace_file(
        kExchangeFileName, quoted_text(kExchangeFileName),
        // The shapes write more or fewer records than there are segments.
        {least_size(records, plan), 0},
        [&](const PositionedSink& sink) {
          if (shape_mode(plan)) {
            write_shape_bands(without_byte_order_mark(file.bytes),
                              records.segments, plan, sink);
          } else {
            write_bands(records.segments, plan, sink);
          }
        },
        checks);
  } catch (const RunError& e) {
    report(e.what(), e.file_unchanged);
    return {static_cast<int>(e.kind), Printed::failure};
  } catch (const std::bad_alloc&) {
    report("not enough memory", true);
    return {static_cast<int>(Failure::file), Printed::failure};
  } catch (const std::exception& e) {
    report(e.what(), true);
    return {static_cast<int>(Failure::file), Printed::failure};
  }
  return {};
}

}  // namespace

#ifdef _WIN32
// The wide command line: the runtime's narrow one passes through the ANSI
// code page, which loses names outside it and maps look-alikes to plain
// letters (a fullwidth n would become a setting's "n").
int wmain(int argc, wchar_t** argv) {
  install_cleanup_handlers();
  const Outcome outcome = run(utf8_arguments(argc, argv));
  std::fflush(stdout);
  if (should_wait_for_enter(outcome.printed, read_console_facts()))
    wait_for_enter();
  return outcome.status;
}
#else
int main(int argc, char** argv) {
  install_cleanup_handlers();
  return run(std::vector<std::string>(argv + 1, argv + argc)).status;
}
#endif
