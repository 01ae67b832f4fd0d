// The options reader: finds the option an argument spells in the table of
// known options, takes its value and applies it.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "message.h"
#include "settings_reader.h"

namespace {

std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

constexpr char kPreviewNeedsName[] = "--preview needs the name of an SVG file";
constexpr size_t kMostColors = 16;

std::vector<int32_t> read_color_list(const std::string& list) {
  std::vector<int32_t> colors;
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    int32_t color = 0;
    if (!read_color(item, color))
      throw UsageError(
          "--colors takes colours as decimal numbers or "
          "#rrggbb, not " +
          quoted_argument(item));
    colors.push_back(color);
    start = comma + 1;
  }
  if (colors.size() < 2 || colors.size() > kMostColors)
    throw UsageError("--colors takes 2 to " + std::to_string(kMostColors) +
                     " colours, not " + std::to_string(colors.size()));
  return colors;
}

// What an option takes after its name.
enum class Takes {
  nothing,
  value,  // "--blend=rgb"
  file,   // "--preview=FILE" or "--preview FILE"
};

struct OptionRule {
  std::string_view name;  // lower case, without the dashes
  Takes takes;
  void (*apply)(Options& options, const std::string& value);
};

// Every option there is. A new option is a row here: its spellings and
// the rules for unknown options follow from the row.
const OptionRule kOptionRules[] = {
    {"help", Takes::nothing,
     [](Options& options, const std::string&) { options.help = true; }},
    {"version", Takes::nothing,
     [](Options& options, const std::string&) { options.version = true; }},
    {"preview", Takes::file,
     [](Options& options, const std::string& file) {
       if (options.preview) throw UsageError("--preview is given twice");
       if (file.empty()) throw UsageError(kPreviewNeedsName);
       options.preview = file;
     }},
    {"show", Takes::nothing,
     [](Options& options, const std::string&) { options.show = true; }},
    {"perpendicular", Takes::nothing,
     [](Options& options, const std::string&) {
       options.gradient.perpendicular = true;
     }},
    {"blend", Takes::value,
     [](Options& options, const std::string& name) {
       Blend blend;
       if (!blend_named(name, blend))
         throw UsageError("--blend takes steps, rgb or oklab, not " +
                          quoted_argument(name));
       options.gradient.blend = blend;
     }},
    {"colors", Takes::value,
     [](Options& options, const std::string& list) {
       options.gradient.colors = read_color_list(list);
     }},
};

const OptionRule* rule_named(std::string_view name) {
  for (const OptionRule& rule : kOptionRules)
    if (rule.name == name) return &rule;
  return nullptr;
}

// An option as an argument spells it: its name and the value after "=".
struct Spelled {
  std::string name;
  std::optional<std::string> value;
};

Spelled split_at_equals(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return {text, std::nullopt};
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The option `arg` spells, if any. Only known words count in the Windows
// spellings, so that "-s5" stays an ignored argument.
std::optional<Spelled> spelled_option(const std::string& arg) {
  if (arg == "/?" || arg == "-?" || arg == "-h") return Spelled{"help", {}};
  if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
      std::isalpha(static_cast<unsigned char>(arg[2])))
    return split_at_equals(arg.substr(2));
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return std::nullopt;
  Spelled spelled = split_at_equals(arg.substr(1));
  spelled.name = lowercase_ascii(spelled.name);
  if (!rule_named(spelled.name)) return std::nullopt;
  return spelled;
}

}  // namespace

Options read_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::optional<Spelled> spelled = spelled_option(args[i]);
    if (!spelled) {
      options.setting_args.push_back(args[i]);
      continue;
    }
    const OptionRule* rule = rule_named(spelled->name);
    const bool fits = rule && (rule->takes == Takes::nothing
                                   ? !spelled->value
                                   : rule->takes == Takes::file ||
                                         spelled->value.has_value());
    if (!fits)
      throw UsageError("unknown option " + quoted_argument(args[i]) +
                       " (try --help)");
    std::string value = spelled->value.value_or("");
    if (rule->takes == Takes::file && !spelled->value && i + 1 < args.size())
      value = args[++i];
    rule->apply(options, value);
  }
  if (options.show && !options.preview && !options.help && !options.version)
    throw UsageError("--show opens a preview: give --preview FILE.svg too");
  return options;
}
