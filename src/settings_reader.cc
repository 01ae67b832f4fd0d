// The settings reader: lowercases each argument and picks the field by its
// first letter; the rest is a base-10 32-bit integer, or for s and e a
// colour written by its look when it starts with "#" or a letter.
#include "settings_reader.h"

#include <charconv>

#include "color_text.h"
#include "message.h"
#include "number_reader.h"

namespace {

// A colour written by its look, "#f00", "#ff0000" or "red", rather than
// as a number: the number reading keeps everything that starts with a
// digit, a sign or white space.
bool names_a_color(std::string_view text) {
  return !text.empty() && (text[0] == '#' || is_ascii_letter(text[0]));
}

}  // namespace

bool is_setting_letter(char letter) {
  return letter == 's' || letter == 'e' || letter == 'n' || letter == 'h';
}

SettingsRead read_settings(const std::vector<std::string>& args,
                           Settings& settings) {
  SettingsRead read;
  std::vector<std::string>& notes = read.notes;
  for (const std::string& original : args) {
    const std::string arg = lowercase_ascii(original);
    if (arg.empty()) continue;
    const char letter = arg[0];
    if (!is_setting_letter(letter)) continue;
    int32_t value = 0;
    const std::string_view text = std::string_view(arg).substr(1);
    const bool color = letter == 's' || letter == 'e';
    read.start_or_end_given = read.start_or_end_given || color;
    if (color && names_a_color(text)) {
      if (!read_named_color(text, value)) {
        const std::string_view given = std::string_view(original).substr(1);
        // "show" typed without dashes reads as a colour name.
        const bool word = given[0] != '#';
        throw UsageError("the colour " + quoted_argument(given) + " in " +
                         quoted_argument(original) + " " + not_a_color(given) +
                         (word ? "; for the usage, run gradbands --help" : ""));
      }
      (letter == 's' ? settings.start_color : settings.end_color) = value;
      continue;
    }
    const auto [end, ec] = read_int32(text, value);
    if (ec == std::errc::result_out_of_range)
      throw UsageError("the value of " + quoted_argument(original) +
                       " is out of range (-2147483648 to 2147483647)");
    if (ec != std::errc()) {
      // "help" or "version" typed without dashes reads as a setting.
      const bool word = arg.size() > 1 && is_ascii_letter(arg[1]);
      throw UsageError("the argument " + quoted_argument(original) +
                       " has no whole number after its letter" +
                       (word ? "; for the usage, run gradbands --help" : ""));
    }
    if (end != text.data() + text.size())
      notes.push_back(quoted_argument(original) + " was read as " + letter +
                      std::to_string(value));
    switch (letter) {
      case 's':
        settings.start_color = value;
        break;
      case 'e':
        settings.end_color = value;
        break;
      case 'n':
        settings.band_count = value;
        break;
      case 'h':
        settings.total_height = value;
        break;
    }
  }
  return read;
}
