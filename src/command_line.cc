// The command-line reader: lowercases each argument, picks the field by its
// first letter and converts the rest as a base-10 32-bit integer.
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "exchange_file.h"
#include "message.h"
#include "number_reader.h"

namespace {

// Changes A to Z only, whatever the locale, and leaves other bytes alone. The length stays the
// same, which option_name relies on when it uses a position in the lowercased text to cut the
// original.
std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Long arguments are cut so that one line of message stays readable.
std::string shown_arg(std::string_view text) { return quoted_text(text, 60); }

constexpr char kPreviewNeedsName[] = "--preview needs the name of an SVG file";

// "5658198 (0x565656)": the decimal a user types and the hex it packs.
std::string color_words(int32_t packed) {
  // Room for the longest case: a negative colour prints as eight digits, so -1 gives "0xFFFFFFFF",
  // ten characters and the terminator.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%06X", static_cast<unsigned>(packed));
  return std::to_string(packed) + " (" + hex + ")";
}

}  // namespace

namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// "#rrggbb": red, green and blue as on screen, packed low byte red.
bool read_hex_color(std::string_view text, int32_t& color) {
  // The exact length is checked before any digit is looked at, so the loop and from_chars below
  // stay inside the text.
  if (text.size() != 7 || text[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!is_hex_digit(text[i])) return false;
  uint32_t rgb = 0;
  std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  // Exchanges the first and last bytes: "#ff8800" is read as 0xff8800 and packed as 0x0088ff,
  // 35071.
  color = static_cast<int32_t>(((rgb >> 16) & 0xff) | (rgb & 0xff00) |
                               ((rgb & 0xff) << 16));
  return true;
}

}  // namespace

// Reads one item of --colors. The whole text must be used up, stricter than for the sN and eN
// settings, where apply_command_line accepts trailing text and adds a note.
bool read_color(std::string_view text, int32_t& color) {
  if (!text.empty() && text[0] == '#') return read_hex_color(text, color);
  const auto [end, ec] = read_int32(text, color);
  return ec == std::errc() && end == text.data() + text.size();
}

// Arguments are applied in order, so the last one for a letter wins. An argument that starts with
// any other letter is skipped without a note. When one throws, the settings before it have already
// been changed.
SettingsRead apply_command_line(const std::vector<std::string>& args,
                                Settings& settings) {
  SettingsRead read;
  std::vector<std::string>& notes = read.notes;
  for (const std::string& original : args) {
    // Parsing uses the lowercased copy, so "N5" is "n5"; messages quote the original as it was
    // typed.
    const std::string arg = lowercase_ascii(original);
    if (arg.empty()) continue;
    const char a1 = arg[0];
    if (a1 != 's' && a1 != 'e' && a1 != 'n' && a1 != 'h') continue;
    int32_t value = 0;
    const std::string_view text = std::string_view(arg).substr(1);
    const bool color = a1 == 's' || a1 == 'e';
    // Set before the '#' branch, whose `continue` would otherwise pass it by; once true it stays
    // true for the rest of the arguments.
    read.start_or_end_given = read.start_or_end_given || color;
    if (color && !text.empty() && text[0] == '#') {
      if (!read_hex_color(text, value))
        throw UsageError("the colour " + shown_arg(original) +
                         " is not of the form #rrggbb (six hex digits, red "
                         "first)");
      (a1 == 's' ? settings.start_color : settings.end_color) = value;
      continue;
    }
    const auto [end, ec] = read_int32(text, value);
    // Tested ahead of the general error, which would wrongly say that there is no number.
    if (ec == std::errc::result_out_of_range)
      throw UsageError("the value of " + shown_arg(original) +
                       " is out of range (-2147483648 to 2147483647)");
    if (ec != std::errc()) {
      // "help" or "version" typed without dashes reads as a setting.
      const bool word = arg.size() > 1 && arg[1] >= 'a' && arg[1] <= 'z';
      throw UsageError("the argument " + shown_arg(original) +
                       " has no whole number after its letter" +
                       (word ? "; for the usage, run gradbands --help" : ""));
    }
    // Text after the number is tolerated but reported: "n5x" sets 5 bands and notes that it was
    // read as n5.
    if (end != text.data() + text.size())
      notes.push_back(shown_arg(original) + " was read as " + a1 +
                      std::to_string(value));
    // No default is needed, as other letters were skipped above. Values are stored as read, with
    // no range check beyond 32 bits: n0 is accepted here.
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
  return read;
}

namespace {

// The option an argument names, in its "--" form: "--help" for "/HELP" or
// "-help", "--preview=x" for "/preview=x"; empty when it names none. Only
// known words count in the Windows spellings, so that "-s5" stays an
// ignored argument.
std::string option_name(const std::string& arg) {
  // Matched exactly, so "-h" asks for help while "-h5" names no option.
  if (arg == "/?" || arg == "-?" || arg == "-h") return "--help";
  // Returned as typed, without lowercasing: "/HELP" is understood, but "--HELP" ends as an unknown
  // option in read_options. The cast is needed because isalpha is undefined for negative char
  // values.
  if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
      std::isalpha(static_cast<unsigned char>(arg[2])))
    return arg;
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return "";
  const std::string rest = lowercase_ascii(arg.substr(1));
  // Without a '=' find gives npos and the word is all of `rest`.
  const std::string word = rest.substr(0, rest.find('='));
  // Only the word is lowercased; what follows is cut from the original, so a file name keeps its
  // case: "/Preview=My.svg" becomes "--preview=My.svg".
  if (word == "help" || word == "version" || word == "preview" ||
      word == "show" || word == "perpendicular" || word == "blend" ||
      word == "colors")
    return "--" + word + arg.substr(1 + word.size());
  return "";
}

}  // namespace

namespace {

// usage_text states this limit as literal text, so both have to change together.
constexpr size_t kMostColors = 16;

std::vector<int32_t> read_color_list(const std::string& list) {
  std::vector<int32_t> colors;
  // `<=` lets a trailing comma count as an empty last item: for "255," the first pass sets start
  // to 4, the size, and a second pass reads "". With `<` that comma would go unnoticed.
  for (size_t start = 0; start <= list.size();) {
    // For the last item find gives npos, which is clamped to the end of the list.
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    int32_t color = 0;
    if (!read_color(item, color))
      throw UsageError(
          "--colors takes colours as decimal numbers or "
          "#rrggbb, not " +
          shown_arg(item));
    colors.push_back(color);
    start = comma + 1;
  }
  // Counted after all items are read, so a bad colour is reported before a wrong number of them.
  if (colors.size() < 2 || colors.size() > kMostColors)
    throw UsageError("--colors takes 2 to " + std::to_string(kMostColors) +
                     " colours, not " + std::to_string(colors.size()));
  return colors;
}

}  // namespace

// Sorts the arguments into options and settings without interpreting the latter. --help and
// --version do not end the scan, so a bad option after them still throws. A repeated --blend or
// --colors replaces the earlier one, while a second --preview is an error.
Options read_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = option_name(args[i]);
    if (arg.empty()) {
      // Kept as typed and in order, including arguments that turn out to be neither an option nor
      // a setting.
      options.setting_args.push_back(args[i]);
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--show") {
      options.show = true;
    } else if (arg == "--perpendicular") {
      options.gradient.perpendicular = true;
    } else if (arg.rfind("--blend=", 0) == 0) {
      Blend blend;
      // 8 is the length of "--blend="; the other prefixes are cut the same way, by 9 and 10. A
      // bare "--blend" matches no branch and is reported as unknown.
      if (!blend_named(arg.substr(8), blend))
        throw UsageError("--blend takes steps, rgb or oklab, not " +
                         shown_arg(arg.substr(8)));
      options.gradient.blend = blend;
    } else if (arg.rfind("--colors=", 0) == 0) {
      options.gradient.colors = read_color_list(arg.substr(9));
    } else if ((arg == "--preview" || arg.rfind("--preview=", 0) == 0) &&
               options.preview) {
      throw UsageError("--preview is given twice");
    } else if (arg == "--preview") {
      if (i + 1 == args.size() || args[i + 1].empty())
        throw UsageError(kPreviewNeedsName);
      // The next argument is the file name whatever it looks like, even "--show"; `++i` keeps it
      // from being read again as an option or setting.
      options.preview = args[++i];
    } else if (arg.rfind("--preview=", 0) == 0) {
      if (arg.size() == 10) throw UsageError(kPreviewNeedsName);
      options.preview = arg.substr(10);
    } else {
      throw UsageError("unknown option " + shown_arg(args[i]) +
                       " (try --help)");
    }
  }
  // Checked after the loop because --show may come before --preview.
  if (options.show && !options.preview && !options.help && !options.version)
    throw UsageError("--show opens a preview: give --preview FILE.svg too");
  return options;
}

std::string usage_text() {
  // A std::string, so that joining it to the literals below is string concatenation. The defaults
  // come from their constants and follow them, but the option names and their descriptions are
  // plain text, to be kept in step with option_name and read_options by hand.
  const std::string file = kExchangeFileName;
  return "usage: gradbands [sN] [eN] [nN] [hN]\n"
         "       gradbands --preview FILE.svg [sN] [eN] [nN] [hN]\n"
         "\n"
         "Rewrites " +
         file +
         " in the current directory: every line record\n"
         "(a line starting with a space: \" ax ay bx by\") becomes a stack of\n"
         "bands below the segment, coloured from the start toward the end "
         "colour.\n"
         "Every other line is dropped.\n"
         "\n"
         "Settings (a letter, either case, followed directly by a whole "
         "number):\n"
         "  sN  start colour, default " +
         color_words(kDefaultStartColor) +
         "\n"
         "  eN  end colour, default " +
         color_words(kDefaultEndColor) +
         "\n"
         "  nN  number of bands, at least 1, default " +
         std::to_string(kDefaultBandCount) +
         "\n"
         "  hN  total height of the bands, default " +
         std::to_string(kDefaultTotalHeight) +
         " (negative: upward)\n"
         "Colours are decimal, packed as blue * 65536 + green * 256 + red: the "
         "low\n"
         "byte is red, the middle byte green, the high byte blue; or #rrggbb "
         "as on\n"
         "screen: s#ff0000 is red, the same as s255.\n"
         "\n"
         "Examples:\n"
         "  gradbands n5 h100             5 bands of 20 units\n"
         "  gradbands s255 e16711680 n10  red to blue in 10 bands\n"
         "  gradbands n10 --colors=#ff0000,#ffff00,#0000ff --blend=oklab\n"
         "                                red to yellow to blue, "
         "perceptually\n"
         "  gradbands --preview p.svg n8  write p.svg, leave " +
         file +
         " alone\n"
         "\n"
         "Options:\n"
         "  --preview FILE  check " +
         file +
         ", draw the result as an SVG picture\n"
         "                  in FILE and print what a run would do, instead of\n"
         "                  rewriting " +
         file +
         ": try new settings this way\n"
         "  --show          open the preview in the system's viewer once it "
         "is written\n"
         "  --perpendicular bands across each segment, as thick as they are "
         "high,\n"
         "                  instead of hanging straight down\n"
         "  --blend=B       steps (the default: whole-number steps that may "
         "stop short\n"
         "                  of the end colour), rgb (each component, ends "
         "exact) or\n"
         "                  oklab (perceptual, ends exact)\n"
         "  --colors=C1,C2,...  2 to 16 colour stops spread evenly over the "
         "bands,\n"
         "                  blended by --blend (rgb unless given); instead "
         "of s and e\n"
         "  --help          show this text (also /?, -?, -h, /help, -help)\n"
         "  --version       show the version (also /version, -version)\n"
         "On Windows the options may also be written /preview, -preview, and "
         "so on.\n"
         "\n"
         "Exit status: 0 done (also for --help, --version and a preview);\n"
         "1 " +
         file +
         " missing, malformed or not replaceable (it is left\n"
         "unchanged); 2 bad command line.\n";
}
