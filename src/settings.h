// The run's four settings and the command-line reader that fills them.
//
// Each argument is a letter (s, e, n or h, either case) followed directly by
// a decimal integer; anything else is ignored. A value that cannot be read
// throws before any file is touched, so a typo never costs the user a drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Settings {
  int32_t start_color = 5658198;  // 0x565656
  int32_t end_color = 16777215;   // 0xFFFFFF
  int32_t band_count = 20;
  double total_height = 1000;
};

// The decimal integer conversion: leading white space, one optional sign,
// digits; whatever follows the digits is ignored. Throws
// std::invalid_argument when no digit is found and std::out_of_range outside
// the 32-bit signed range.
int32_t parse_decimal_int32(std::string_view text);

// Overwrites the fields of `settings` named by `args` (the arguments after
// the program name), later arguments winning. Throws std::invalid_argument
// naming the argument when a value cannot be read.
void apply_command_line(const std::vector<std::string>& args,
                        Settings& settings);

// What the options ask for. An option is an argument starting with "--" and
// a letter; every other argument is left for apply_command_line.
struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> preview;  // the SVG file to write instead
  std::vector<std::string> setting_args;
};

// Takes the options out of `args`. "--preview FILE" and "--preview=FILE"
// name the picture; the word after "--preview" is always its file name.
// "/?", "-?", "-h" and "-help" ask for help as "--help" does.
// Throws std::invalid_argument for an unknown option, a missing file name
// or a second preview, so that a mistyped option never lets a run go
// ahead.
Options read_options(const std::vector<std::string>& args);

// Rejects settings the run cannot use: fewer than one band would rewrite the
// exchange file empty and so delete the user's lines.
void check_settings(const Settings& settings);
