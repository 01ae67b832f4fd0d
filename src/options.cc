// The options reader: finds the option an argument spells in the table of
// known options, takes its value and applies it.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "message.h"
#include "number_reader.h"
#include "settings_reader.h"
#include "side_bands.h"

namespace {

constexpr char kPreviewNeedsName[] = "--preview needs the name of an SVG file";
// What an option takes after its name.
enum class Takes {
  nothing,
  word,  // "--blend=rgb": one of a few words, in any letter case
  text,  // "--colors=#ff0000,255": kept as typed
  file,  // "--preview=FILE" or "--preview FILE"
};

struct OptionRule {
  std::string_view name;  // lower case, without the dashes
  Takes takes;
  std::string_view example;  // a value, for "--blend needs ...=rgb"
  void (*apply)(Options& options, const std::string& value);
};

// Every option there is. A new option is a row here: its spellings, the
// letter case and the rules for unknown options follow from the row.
const OptionRule kOptionRules[] = {
    {"help", Takes::nothing, "",
     [](Options& options, const std::string&) { options.help = true; }},
    {"version", Takes::nothing, "",
     [](Options& options, const std::string&) { options.version = true; }},
    {"preview", Takes::file, "FILE.svg",
     [](Options& options, const std::string& file) {
       if (options.preview) throw UsageError("--preview is given twice");
       if (file.empty()) throw UsageError(kPreviewNeedsName);
       options.preview = file;
     }},
    {"show", Takes::nothing, "",
     [](Options& options, const std::string&) { options.show = true; }},
    {"perpendicular", Takes::nothing, "",
     [](Options& options, const std::string&) {
       options.gradient.perpendicular = true;
     }},
    {"side", Takes::word, "outside",
     [](Options& options, const std::string& name) {
       Side side;
       if (!read_side(name, side))
         throw UsageError("--side takes left, right, inside or outside, not " +
                          quoted_argument(name));
       options.gradient.side = side;
     }},
    {"fill", Takes::nothing, "",
     [](Options& options, const std::string&) {
       options.gradient.fill = true;
     }},
    {"angle", Takes::text, "300",
     [](Options& options, const std::string& text) {
       double degrees = 0;
       const auto [end, ec] = read_double(text, degrees);
       if (ec != std::errc() || end != text.data() + text.size())
         throw UsageError("--angle takes degrees, such as 300, not " +
                          quoted_argument(text));
       options.gradient.angle = degrees;
     }},
    {"blend", Takes::word, "rgb",
     [](Options& options, const std::string& name) {
       Blend blend;
       if (!blend_named(name, blend))
         throw UsageError("--blend takes steps, rgb or oklab, not " +
                          quoted_argument(name));
       options.gradient.blend = blend;
     }},
    {"colors", Takes::text, "#ff0000,#0000ff",
     [](Options& options, const std::string& list) {
       options.gradient.colors = read_color_stops(list);
     }},
    {"ease", Takes::word, "in",
     [](Options& options, const std::string& name) {
       if (!ease_named(name, options.gradient.shape.ease))
         throw UsageError("--ease takes linear, in, out or in-out, not " +
                          quoted_argument(name));
     }},
    {"mirror", Takes::nothing, "",
     [](Options& options, const std::string&) {
       options.gradient.shape.mirror = true;
     }},
    {"reverse", Takes::nothing, "",
     [](Options& options, const std::string&) {
       options.gradient.shape.reverse = true;
     }},
};

const OptionRule* rule_named(std::string_view name) {
  for (const OptionRule& rule : kOptionRules)
    if (rule.name == name) return &rule;
  return nullptr;
}

// An argument shaped like an option: "--name=value", or in the Windows
// spellings "/name:value", "-name=value" and so on.
struct Spelled {
  std::string lead;  // "--", "-" or "/" as typed
  std::string name;  // lower case
  std::optional<std::string> value;
};

// The option shape of `arg`: a lead of "/" or dashes, then a letter or
// "?". Anything else ("x5", "-5", "--") is no option and left for the
// settings, which ignore what they do not know.
std::optional<Spelled> option_shape(const std::string& arg) {
  if (arg.empty()) return std::nullopt;
  if (arg == "?") return Spelled{"", "?", {}};
  const size_t lead = arg[0] == '/' ? 1 : arg.find_first_not_of('-');
  if (lead == 0 || lead >= arg.size()) return std::nullopt;
  if (!is_ascii_letter(arg[lead]) && arg[lead] != '?') return std::nullopt;
  Spelled spelled{arg.substr(0, lead), "", std::nullopt};
  // "/preview:C:\\x.svg" is split at its first colon; "--" takes "=" only.
  const size_t cut = arg.find_first_of(lead == 2 ? "=" : "=:", lead);
  spelled.name = lowercase_ascii(arg.substr(lead, cut - lead));
  if (cut != std::string::npos) spelled.value = arg.substr(cut + 1);
  return spelled;
}

// The option's row, taking in the short help spellings "?", "/?", "-?",
// "--?" and "-h".
const OptionRule* rule_of(const Spelled& spelled) {
  if (spelled.name == "?" || (spelled.lead == "-" && spelled.name == "h"))
    return rule_named("help");
  if (spelled.lead.size() > 2) return nullptr;
  return rule_named(spelled.name);
}

// What the user may have meant by the unknown option `arg`, or empty.
std::string hint_for(const Spelled& spelled, const std::string& arg) {
  const std::string& name = spelled.name;
  if (is_setting_letter(name[0]) && name.size() > 1 &&
      (is_digit(name[1]) || name[1] == '#' ||
       ((name[1] == '-' || name[1] == '+') && name.size() > 2 &&
        is_digit(name[2]))))
    return "settings are written without a dash: " +
           arg.substr(spelled.lead.size());
  if (name == "h")
    return spelled.lead == "/" ? "did you mean /help or /?"
                               : "did you mean --help?";
  if (name == "v") return "did you mean --version?";
  // "--preview:x.svg": the "--" spelling takes its value after "=".
  const size_t colon = name.find(':');
  if (colon != std::string::npos && rule_named(name.substr(0, colon)))
    return "did you mean --" + name.substr(0, colon) + "=" +
           arg.substr(spelled.lead.size() + colon + 1) + "?";
  const OptionRule* nearest = nullptr;
  for (const OptionRule& rule : kOptionRules) {
    const bool prefix =
        name.size() >= 3 && rule.name.substr(0, name.size()) == name;
    if (prefix || (name.size() >= 4 && edit_distance(name, rule.name) <= 2))
      nearest = &rule;
  }
  if (nearest) return "did you mean --" + std::string(nearest->name) + "?";
  return "";
}

// "--preview --show" forgot the file's name; "--preview /tmp/p.svg" did
// not, though a path may look like an option on a system whose paths
// start with "/".
bool names_an_option(const std::string& arg) {
  const std::optional<Spelled> spelled = option_shape(arg);
  return spelled && rule_of(*spelled);
}

}  // namespace

Options read_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::optional<Spelled> spelled = option_shape(arg);
    if (!spelled) {
      options.setting_args.push_back(arg);
      continue;
    }
    const OptionRule* rule = rule_of(*spelled);
    if (!rule) {
      const std::string hint = hint_for(*spelled, arg);
      throw UsageError("unknown option " + quoted_argument(arg) +
                       (hint.empty() ? " (try --help)" : ": " + hint));
    }
    const std::string name = "--" + std::string(rule->name);
    if (rule->takes == Takes::nothing && spelled->value)
      throw UsageError(name + " takes no value, not " + quoted_argument(arg));
    std::string value = spelled->value.value_or("");
    if (rule->takes == Takes::file && !spelled->value && i + 1 < args.size() &&
        !names_an_option(args[i + 1]))
      value = args[++i];
    if ((rule->takes == Takes::word || rule->takes == Takes::text) &&
        !spelled->value) {
      // "--blend rgb": the value typed as the next argument.
      const bool next = i + 1 < args.size() && !option_shape(args[i + 1]);
      throw UsageError(
          name + " needs its value after \"=\", as in " +
          quoted_argument(name + "=" +
                          (next ? args[i + 1] : std::string(rule->example))));
    }
    if (rule->takes == Takes::word) value = lowercase_ascii(value);
    rule->apply(options, value);
  }
  if (options.show && !options.preview && !options.help && !options.version)
    throw UsageError("--show opens a preview: give --preview FILE.svg too");
  return options;
}

std::vector<std::string> option_names() {
  std::vector<std::string> names;
  for (const OptionRule& rule : kOptionRules) names.emplace_back(rule.name);
  return names;
}
