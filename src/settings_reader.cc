// The settings reader: lowercases each argument, picks the field by its
// first letter and converts the rest as a base-10 32-bit integer.
#include "settings_reader.h"

#include <charconv>

#include "message.h"
#include "number_reader.h"

namespace {

std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// "#rrggbb": red, green and blue as on screen, packed low byte red.
bool read_hex_color(std::string_view text, int32_t& color) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!is_hex_digit(text[i])) return false;
  uint32_t rgb = 0;
  std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  color = static_cast<int32_t>(((rgb >> 16) & 0xff) | (rgb & 0xff00) |
                               ((rgb & 0xff) << 16));
  return true;
}

}  // namespace

bool read_color(std::string_view text, int32_t& color) {
  if (!text.empty() && text[0] == '#') return read_hex_color(text, color);
  const auto [end, ec] = read_int32(text, color);
  return ec == std::errc() && end == text.data() + text.size();
}

SettingsRead read_settings(const std::vector<std::string>& args,
                           Settings& settings) {
  SettingsRead read;
  std::vector<std::string>& notes = read.notes;
  for (const std::string& original : args) {
    const std::string arg = lowercase_ascii(original);
    if (arg.empty()) continue;
    const char letter = arg[0];
    if (letter != 's' && letter != 'e' && letter != 'n' && letter != 'h')
      continue;
    int32_t value = 0;
    const std::string_view text = std::string_view(arg).substr(1);
    const bool color = letter == 's' || letter == 'e';
    read.start_or_end_given = read.start_or_end_given || color;
    if (color && !text.empty() && text[0] == '#') {
      if (!read_hex_color(text, value))
        throw UsageError("the colour " + quoted_argument(original) +
                         " is not of the form #rrggbb (six hex digits, red "
                         "first)");
      (letter == 's' ? settings.start_color : settings.end_color) = value;
      continue;
    }
    const auto [end, ec] = read_int32(text, value);
    if (ec == std::errc::result_out_of_range)
      throw UsageError("the value of " + quoted_argument(original) +
                       " is out of range (-2147483648 to 2147483647)");
    if (ec != std::errc()) {
      // "help" or "version" typed without dashes reads as a setting.
      const bool word = arg.size() > 1 && arg[1] >= 'a' && arg[1] <= 'z';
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
