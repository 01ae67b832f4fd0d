// The command-line reader: lowercases each argument, picks the field by its
// first letter and converts the rest as a base-10 32-bit integer.
#include "settings.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "message.h"

namespace {

// The "C" locale's white space: the program never changes the locale.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)); }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

// Only A to Z change; other bytes, such as those of a UTF-8 character, pass through as they are.
std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Long arguments are cut so that one line of message stays readable.
std::string quoted(std::string_view text) { return quoted_text(text, 60); }

constexpr char kPreviewNeedsName[] = "--preview needs the name of an SVG file";

}  // namespace

// Reads the number at the front and ignores whatever follows it: " +12.5" gives 12. Throws
// invalid_argument when no digit comes after the optional sign, out_of_range when the digits do
// not fit.
int32_t parse_decimal_int32(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && is_space(*p)) ++p;
  // from_chars takes a '-' itself but no '+', and must not see a second sign.
  const char* number = p;
  // `p` steps past one sign while `number` stays on it, so the digit test below turns down "+-5"
  // and a lone "-".
  if (p != end && (*p == '+' || *p == '-')) ++p;
  if (p == end || !is_digit(*p)) throw std::invalid_argument("no number");
  if (*number == '+') number = p;
  int32_t value = 0;
  auto result = std::from_chars(number, end, value, 10);
  // The one failure left to test, since a digit is known to be there.
  if (result.ec == std::errc::result_out_of_range)
    throw std::out_of_range("out of the 32-bit range");
  return value;
}

// Fields are written as the arguments are read, so a later one wins ("n5 N8" leaves 8), and a
// throw leaves the earlier ones applied.
void apply_command_line(const std::vector<std::string>& args,
                        Settings& settings) {
  for (const std::string& original : args) {
    const std::string arg = lowercase_ascii(original);
    if (arg.empty()) continue;
    const char a1 = arg[0];
    // Skipped before any number is read, so an unrelated word is no error.
    if (a1 != 's' && a1 != 'e' && a1 != 'n' && a1 != 'h') continue;
    int32_t value = 0;
    try {
      // A lone "s" leaves an empty text here, which is reported as having no number.
      value = parse_decimal_int32(std::string_view(arg).substr(1));
    } catch (const std::out_of_range&) {
      throw std::invalid_argument("the value of " + quoted(original) +
                                  " is out of range (-2147483648 to "
                                  "2147483647)");
    } catch (const std::invalid_argument&) {
      throw std::invalid_argument("the argument " + quoted(original) +
                                  " has no whole number after its letter");
    }
    switch (a1) {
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
}

void check_settings(const Settings& settings) {
  // Zero and negative counts parse as valid integers, so they are caught here.
  if (settings.band_count < 1)
    throw std::invalid_argument("the band count must be at least 1, not " +
                                std::to_string(settings.band_count));
}

// Setting arguments keep their order, on which the last-wins rule of apply_command_line depends.
Options read_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A letter must follow the dashes, so "--" and "--5" go to the setting arguments instead of
    // being refused as unknown.
    const bool is_option = arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
                           std::isalpha(static_cast<unsigned char>(arg[2]));
    // Tested before `is_option`, which is false for "/?" and "-h".
    if (arg == "--help" || arg == "/?" || arg == "-?" || arg == "-h" ||
        arg == "-help") {  // the last four: the ways Windows users ask
      options.help = true;
    } else if (!is_option) {
      options.setting_args.push_back(arg);
    } else if (arg == "--version") {
      options.version = true;
    } else if ((arg == "--preview" || arg.rfind("--preview=", 0) == 0) &&
               options.preview) {
      // Reached for either spelling, so "--preview a.svg --preview=b.svg" is refused too.
      throw std::invalid_argument("--preview is given twice");
    } else if (arg == "--preview") {
      if (i + 1 == args.size() || args[i + 1].empty())
        throw std::invalid_argument(kPreviewNeedsName);
      // Steps over the name so that the loop does not read it again; even "--help" is taken as a
      // name here.
      options.preview = args[++i];
    } else if (arg.rfind("--preview=", 0) == 0) {
      // 10 is the length of "--preview=", so nothing follows the equals sign.
      if (arg.size() == 10) throw std::invalid_argument(kPreviewNeedsName);
      options.preview = arg.substr(10);
    } else {
      throw std::invalid_argument("unknown option " + quoted(arg) +
                                  " (try --help)");
    }
  }
  return options;
}
