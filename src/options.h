// The options: arguments starting with "--", "-" or "/" and a letter
// ("--help", "/preview:x.svg", "-BLEND=rgb").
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
  std::optional<std::string> preview;  // the SVG file to write instead
  bool show = false;                   // open the preview once written
  GradientOptions gradient;  // --perpendicular, --blend, --colors, --ease...
  std::vector<std::string> setting_args;  // every argument that is no option
};

// Takes the options out of `args`. Each option is "--name", "/name" or
// "-name", in any letter case, with its value after "=" (or ":" in the
// "/" and "-" spellings): "/preview:try.svg", "--blend=RGB". The word after
// "--preview" is always its file name. "?", "/?", "-?" and "-h" ask for
// help. Any other argument that starts with "/" or dashes and then a
// letter or "?" is a usage error, with a hint where one is near, so that
// a mistyped option never lets a run go ahead; so are a missing or
// unwanted value, a second preview and --show without one.
Options read_options(const std::vector<std::string>& args);

// Every option's name, without dashes, in the table's order.
std::vector<std::string> option_names();
