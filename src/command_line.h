// The command line: the options ("--preview FILE", "--help", ...) and the
// settings, each a letter (s, e, n or h, either case) followed directly by
// a decimal integer; any other argument is ignored. A value that cannot be
// read is a usage error before any file is touched, so a typo never costs
// the user a drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan.h"
#include "settings.h"

// What apply_command_line found besides the values.
struct SettingsRead {
  // A note for each setting read only in part, as the rules have it
  // ("h12.5" is h12), for a dry run to show: `"h12.5" was read as h12`.
  std::vector<std::string> notes;
  bool start_or_end_given = false;
};

// Overwrites the fields of `settings` named by `args` (the arguments after
// the program name), later arguments winning. A colour may also be given
// as "#rrggbb", red first as on screen ("s#ff0000" is s255). Throws a
// usage RunError naming the argument when a value cannot be read.
SettingsRead apply_command_line(const std::vector<std::string>& args,
                                Settings& settings);

// Reads a colour as a setting or --colors gives it: a decimal packed
// colour or "#rrggbb". False when it is neither.
bool read_color(std::string_view text, int32_t& color);

// What the options ask for. An option is an argument starting with "--" and
// a letter, or one of the Windows spellings of a known option ("/help",
// "-preview", ... in any letter case); every other argument is left for
// apply_command_line.
struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> preview;  // the SVG file to write instead
  bool show = false;                   // open the preview once written
  GradientOptions gradient;            // --perpendicular, --blend, --colors
  std::vector<std::string> setting_args;
};

// Takes the options out of `args`. "--preview FILE" and "--preview=FILE"
// name the picture; the word after "--preview" is always its file name.
// "/?", "-?", "-h" and "-help" ask for help as "--help" does; "/preview",
// "-preview", "/help", "/version" and "-version" are their "--" forms.
// Throws a usage RunError for an unknown option, a missing file name, a
// second preview or --show without one, so that a mistyped option never
// lets a run go ahead.
Options read_options(const std::vector<std::string>& args);

// The text --help prints.
std::string usage_text();
