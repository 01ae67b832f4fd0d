// The settings on the command line: each a letter (s, e, n or h, either
// case) followed directly by a decimal integer, or for a colour "#rrggbb",
// "#rgb" or a colour name;
// an argument that is neither an option nor a setting is ignored. A value
// that cannot be read is a usage error before any file is touched, so a
// typo never costs the user a drawing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

// s, e, n or h, lowered: the letters a setting starts with.
bool is_setting_letter(char letter);

// What read_settings found besides the values.
struct SettingsRead {
  // A note for each setting read only in part, as the rules have it
  // ("h12.5" is h12), for a dry run to show: `"h12.5" was read as h12`.
  std::vector<std::string> notes;
  bool start_or_end_given = false;
};

// Overwrites the fields of `settings` named by `args` (the arguments left
// once the options are taken out), later arguments winning. A colour may
// also be given as read_named_color reads it, "#rrggbb", "#rgb" or a CSS
// colour name, red first as on screen ("s#ff0000" and "sred" are s255).
// Throws a usage RunError naming the argument when a value cannot be read.
SettingsRead read_settings(const std::vector<std::string>& args,
                           Settings& settings);
