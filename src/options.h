// The options: arguments starting with "--" and a letter, and the Windows
// spellings of the known ones ("/help", "-preview", ... in any letter case).
// Every option the program knows is a row of one table in options.cc, so a
// new option gets the spellings and the checks of the others. A mistyped
// option is a usage error, never a run with the defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan.h"

// What the options ask for.
struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> preview;     // the SVG file to write instead
  bool show = false;                      // open the preview once written
  GradientOptions gradient;               // --perpendicular, --blend, --colors
  std::vector<std::string> setting_args;  // every argument that is no option
};

// Takes the options out of `args`. "--preview FILE" and "--preview=FILE"
// name the picture; the word after "--preview" is always its file name.
// "/?", "-?", "-h" and "-help" ask for help as "--help" does; "/preview",
// "-preview", "/help", "/version" and "-version" are their "--" forms.
// Throws a usage RunError for an unknown option, a missing file name, a
// second preview or --show without one, so that a mistyped option never
// lets a run go ahead.
Options read_options(const std::vector<std::string>& args);
