/*
 * Checks command-line parsing by turning the parsed options back into one line of words and
 * comparing that line with a table entry. Each row's arguments go through read(), which calls
 * read_options and returns either the options that were set or the text of the RunError it threw.
 * The words come out in the order of the checks in read(), not in the order of the arguments, so
 * expected strings must follow that order. The prefix "error: " tells a refused command line from
 * an accepted one.
 */
#include "options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message.h"
#include "side_bands.h"

namespace {

// The options read, in a few words: "help", "preview=p.svg",
// "blend=rgb", "rest=x5", ... or "error: <message>".
std::string read(const std::vector<std::string>& args) {
  // Both outcomes become text, so one table can hold good and bad command lines. An exception
  // other than RunError is not turned into text and fails the test that called.
  try {
    const Options o = read_options(args);
    std::string words;
    const auto add = [&](const std::string& word) {
      // The space goes before each word but the first, so a command line that sets nothing to show
      // gives an empty string.
      words += (words.empty() ? "" : " ") + word;
    };
    if (o.help) add("help");
    if (o.version) add("version");
    if (o.preview) add("preview=" + *o.preview);
    if (o.show) add("show");
    if (o.gradient.perpendicular) add("perpendicular");
    // The name comes from the parsed value, not from the argument, so "--blend=RGB" shows as
    // "blend=rgb".
    if (o.gradient.blend)
      add(std::string("blend=") + blend_name(*o.gradient.blend));
    // A colour prints as a decimal number with red in the lowest byte: "#0000FF" is 255 * 65536 =
    // 16711680. A stop's place prints in millionths of the number typed, so "@40" shows as
    // "@40000000"; a stop without a place shows the colour alone.
    for (const ColorStop& stop : o.gradient.colors)
      add("color=" + std::to_string(stop.color) +
          (stop.at ? "@" + std::to_string(*stop.at) : ""));
    // Linear is also what holds when no ease is given, so "--ease=linear" adds no word.
    if (o.gradient.shape.ease != Ease::linear)
      add(std::string("ease=") + ease_name(o.gradient.shape.ease));
    if (o.gradient.shape.mirror) add("mirror");
    if (o.gradient.shape.reverse) add("reverse");
    if (o.gradient.side)
      add(std::string("side=") + side_name(*o.gradient.side));
    if (o.gradient.fill) add("fill");
    // std::to_string writes six decimals for a floating-point number, hence "angle=300.000000" for
    // 300.
    if (o.gradient.angle) add("angle=" + std::to_string(*o.gradient.angle));
    // Leftover arguments keep their order, and an empty one still shows, as "rest=" with nothing
    // after it.
    for (const std::string& arg : o.setting_args) add("rest=" + arg);
    return words;
  } catch (const RunError& e) {
    // This has to be a non-fatal check: the ASSERT_ forms return without a value, which a function
    // returning a string cannot do.
    EXPECT_EQ(e.kind, Failure::usage);
    return std::string("error: ") + e.what();
  }
}

// Every spelling of every kind of option, and what is no option at all.
TEST(ReadOptions, Spellings) {
  // The rows also fix where a value may stand. --preview can take the next argument, even "-v" or
  // "/tmp/p.svg", unless that argument is itself a known option such as "--show" or "/blend:rgb";
  // --blend, --ease and --colors need theirs attached. The value starts after the first separator,
  // so "/preview:C:\d\x.svg" keeps its second colon. A colon works after a slash or a single dash,
  // but not after two dashes.
  const struct {
    std::vector<std::string> args;
    const char* gives;  // the words of read(), or a part of the error
  } cases[] = {
      // Help in every spelling and letter case.
      {{"--help"}, "help"},
      {{"--HELP"}, "help"},
      {{"/help"}, "help"},
      {{"/HeLp"}, "help"},
      {{"-help"}, "help"},
      {{"-h"}, "help"},
      {{"-H"}, "help"},
      {{"/?"}, "help"},
      {{"-?"}, "help"},
      {{"--?"}, "help"},
      {{"?"}, "help"},
      {{"--Version"}, "version"},
      {{"/VERSION"}, "version"},
      {{"-version"}, "version"},
      // A value after "=" in every spelling, after ":" in the Windows ones.
      {{"--preview=p.svg"}, "preview=p.svg"},
      {{"--preview", "P.svg"}, "preview=P.svg"},
      {{"/preview:try.svg", "n10"}, "preview=try.svg rest=n10"},
      {{"-preview:x.svg"}, "preview=x.svg"},
      {{"/PREVIEW=x.svg"}, "preview=x.svg"},
      {{"/preview:C:\\d\\x.svg"}, "preview=C:\\d\\x.svg"},
      {{"/preview=a:b.svg"}, "preview=a:b.svg"},
      {{"--preview", "-v"}, "preview=-v"},
      {{"--preview", "p.svg", "--show"}, "preview=p.svg show"},
      {{"/blend:oklab"}, "blend=oklab"},
      {{"-blend=rgb"}, "blend=rgb"},
      {{"--blend=RGB"}, "blend=rgb"},
      {{"/Blend:OKLab"}, "blend=oklab"},
      {{"--perpendicular"}, "perpendicular"},
      {{"/Perpendicular"}, "perpendicular"},
      {{"/colors:#ff0000,#0000FF"}, "color=255 color=16711680"},
      {{"--colors=#ff0000,255,#0000ff"}, "color=255 color=255 color=16711680"},
      {{"/colors:red,#00f@40"}, "color=255 color=16711680@40000000"},
      {{"--ease=in-out"}, "ease=in-out"},
      {{"/EASE:Out", "--ease=in"}, "ease=in"},
      {{"--ease=linear"}, ""},
      {{"--mirror", "-Reverse"}, "mirror reverse"},
      {{"/mirror", "/reverse"}, "mirror reverse"},
      // Not shaped like an option: left for the settings, which ignore
      // what they do not know.
      {{"x5", "usage", "n3", "", "-", "/", "--", "--5", "-5", "/5", "-#1"},
       "rest=x5 rest=usage rest=n3 rest= rest=- rest=/ rest=-- rest=--5 "
       "rest=-5 rest=/5 rest=-#1"},
      // Shaped like an option but none: refused, with a hint where one is
      // near.
      {{"-v"}, "unknown option \"-v\": did you mean --version?"},
      {{"-V"}, "did you mean --version?"},
      {{"/v"}, "did you mean --version?"},
      {{"/h"}, "unknown option \"/h\": did you mean /help or /?"},
      {{"/H"}, "did you mean /help or /?"},
      {{"--h"}, "did you mean --help?"},
      {{"-s5"},
       "unknown option \"-s5\": settings are written without a "
       "dash: s5"},
      {{"/n7"}, "settings are written without a dash: n7"},
      {{"--N5"}, "settings are written without a dash: N5"},
      {{"-h-300"}, "settings are written without a dash: h-300"},
      {{"/s#ff0000"}, "settings are written without a dash: s#ff0000"},
      {{"--preveiw", "p.svg"}, "did you mean --preview?"},
      {{"--prev=p.svg"}, "did you mean --preview?"},
      {{"/colours:0,255"}, "did you mean --colors?"},
      {{"---preview", "p.svg"}, "unknown option \"---preview\""},
      {{"--preview:x.svg"}, "did you mean --preview=x.svg?"},
      {{"/tmp/x.svg"}, "unknown option \"/tmp/x.svg\" (try --help)"},
      {{"-x"}, "unknown option \"-x\" (try --help)"},
      {{"/?x"}, "unknown option \"/?x\""},
      {{"?", "n3", "--bogus"}, "unknown option \"--bogus\""},
      // A value where none belongs, or none where one must be.
      {{"/help:x"}, "--help takes no value, not \"/help:x\""},
      {{"--show=yes"}, "--show takes no value"},
      {{"--mirror=yes"}, "--mirror takes no value"},
      {{"--ease", "in"}, "as in \"--ease=in\""},
      {{"--blend", "rgb"},
       "--blend needs its value after \"=\", as in \"--blend=rgb\""},
      {{"/blend", "OKLAB"}, "as in \"--blend=OKLAB\""},
      {{"--blend"}, "as in \"--blend=rgb\""},
      {{"--blend", "-v"}, "as in \"--blend=rgb\""},
      {{"--colors", "0,255"}, "as in \"--colors=0,255\""},
      {{"--preview"}, "--preview needs the name of an SVG file"},
      {{"/preview:"}, "--preview needs the name of an SVG file"},
      {{"--preview", ""}, "--preview needs the name of an SVG file"},
      {{"--preview", "--show"}, "--preview needs the name of an SVG file"},
      {{"/preview", "/blend:rgb"}, "--preview needs the name of an SVG file"},
      {{"--preview", "/tmp/p.svg", "--show"}, "preview=/tmp/p.svg show"},
      {{"--preview", "-p.svg"}, "preview=-p.svg"},
      {{"--preview=p.svg", "-preview:q.svg"}, "--preview is given twice"},
      {{"--show"}, "--show opens a preview"},
  };
  for (const auto& c : cases) {
    // The checks inside read() know nothing of the row, so the trace adds its arguments to their
    // failures too.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::string gives = read(c.args);
    // Searching backwards from position 0 can match only at the start. A message is matched in
    // part, so a row may give just its hint, while accepted options must match in full, so that an
    // unexpected extra option fails the row.
    if (gives.rfind("error: ", 0) == 0)
      EXPECT_THAT(gives, testing::HasSubstr(c.gives));
    else
      EXPECT_EQ(gives, c.gives);
  }
}

TEST(ReadOptions, BadGradientValues) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } bad[] = {
      {{"--blend=lab"}, "--blend takes steps, rgb or oklab"},
      {{"--blend="}, "--blend takes steps, rgb or oklab"},
      {{"--colors=255"}, "2 to 16 colours, not 1"},
      {{"--colors=" +
        [] {
          // Builds "0,1,...,16": the leading 0 and 16 more make 17 colours, one above the limit.
          std::string list = "0";
          for (int i = 1; i < 17; ++i) list += "," + std::to_string(i);
          return list;
        }()},
       "2 to 16 colours, not 17"},
      {{"--colors=#ff000,0"}, "\"#ff000\" is not of the form #rgb or #rrggbb"},
      {{"--colors=1,,2"}, "\"\" is not a colour"},
      {{"--colors=12abc,0"}, "\"12abc\" is not a colour"},
      {{"--ease=ease-in"}, "--ease takes linear, in, out or in-out"},
      {{"--ease="}, "--ease takes linear, in, out or in-out"},
      {{"--side=up"}, "--side takes left, right, inside or outside"},
      {{"--side"}, "--side"},
      {{"--angle=30deg"}, "--angle takes degrees, such as 300"},
      {{"--angle="}, "--angle"},
      {{"--angle=inf"}, "--angle takes degrees"},
      {{"--fill=yes"}, "--fill"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_THAT(read(c.args), testing::HasSubstr(c.says));
    // The phrase alone does not show that the arguments were refused; the prefix does.
    EXPECT_THAT(read(c.args), testing::StartsWith("error: "));
  }
}

// A repeated --side replaces the earlier one, so left and then right gives right, whereas a second
// --preview is an error.
TEST(ReadOptions, ShapeOptions) {
  const struct {
    std::vector<std::string> args;
    const char* gives;
  } cases[] = {
      {{"--side=inside"}, "side=inside"},
      {{"/SIDE:Outside"}, "side=outside"},
      {{"-side=left", "--side=right"}, "side=right"},
      {{"--fill", "--angle=300"}, "fill angle=300.000000"},
      {{"--fill", "--angle=-22.5"}, "fill angle=-22.500000"},
      {{"/fill", "n5"}, "fill rest=n5"},
  };
  // Comparing the whole line also catches a refusal, since "error: " begins none of the expected
  // strings.
  for (const auto& c : cases) EXPECT_EQ(read(c.args), c.gives);
}

}  // namespace
