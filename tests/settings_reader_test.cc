/*
 * Checks how short arguments become settings: the first letter, in either case, picks one of four
 * fields and the rest is its value. The tests go through a helper that starts from default
 * settings, or call the reader directly when they need its return value. They cover plain numbers,
 * colours, arguments that are ignored, ones that throw a usage error, and notes about values read
 * in part.
 */
#include "settings_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message.h"

namespace {

// Each call starts from a fresh Settings, so fields that no argument sets keep their defaults; a
// RunError passes through to the caller.
Settings applied(const std::vector<std::string>& args) {
  Settings settings;
  read_settings(args, settings);
  return settings;
}

TEST(ReadSettings, SetsFields) {
  const struct {
    std::vector<std::string> args;
    Settings expected;
  } cases[] = {
      {{}, {5658198, 16777215, 20, 1000}},
      {{"s1", "e2", "n3", "h4"}, {1, 2, 3, 4}},
      {{"S100", "E200", "N30", "H40"}, {100, 200, 30, 40}},
      {{"h12.5"}, {5658198, 16777215, 20, 12}},
      {{"n 5"}, {5658198, 16777215, 5, 1000}},
      {{"s5", "n9", "s7"}, {7, 16777215, 9, 1000}},
      {{"h-300"}, {5658198, 16777215, 20, -300}},
      {{"s-1", "e16777216"}, {-1, 16777216, 20, 1000}},
      // Ignored: not starting with one of the four letters.
      {{" n5", "-s5", "x5", "", "5", "--n5"}, {5658198, 16777215, 20, 1000}},
      // The whole argument is lowered, so the value text may be too.
      {{"N0X10"}, {5658198, 16777215, 0, 1000}},
  };
  for (const auto& c : cases) {
    const Settings s = applied(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(s.start_color, c.expected.start_color);
    EXPECT_EQ(s.end_color, c.expected.end_color);
    EXPECT_EQ(s.band_count, c.expected.band_count);
    EXPECT_EQ(s.total_height, c.expected.total_height);
  }
}

TEST(ReadSettings, BadValueNamesTheArgument) {
  // "height500" is not ignored: its h selects the height and leaves "eight500", which is no
  // number. "S-2147483649" is one below the smallest 32-bit integer.
  for (const char* arg : {"n", "hx", "nx5", "height500", "s", "e+",
                          "n99999999999", "S-2147483649"}) {
    try {
      // The valid "n3" goes first, so the message must pick out the argument that failed.
      applied({"n3", arg});
      ADD_FAILURE() << arg << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(std::string("\"") + arg + "\""));
    }
  }
}

TEST(ReadSettings, MegabyteArguments) {
  const std::string digits(1 << 20, '9');
  EXPECT_EQ(applied({"x" + digits}).band_count, 20);
  // Length alone is no overflow: a megabyte of leading zeros before 7 still gives 7.
  EXPECT_EQ(applied({"n" + std::string(1 << 20, '0') + "7"}).band_count, 7);
  try {
    applied({"n" + digits});
    ADD_FAILURE() << "accepted";
  } catch (const RunError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u) << "cut short";
  }
}

TEST(ReadSettings, ColoursAsOnScreen) {
  // Red sits in the lowest byte, so the hex pairs swap ends: #123456 becomes 0x563412.
  const struct {
    const char* arg;
    int32_t start;
  } cases[] = {
      {"s#ff0000", 255},
      {"s#00FF00", 0x00FF00},
      {"S#0000ff", 0xFF0000},
      {"s#123456", 0x563412},
      {"s#000000", 0},
      {"s#f00", 255},
      {"sred", 255},
      {"SSteelBlue", 0xB48246},
      // Anything that starts with a digit, a sign or a space is a number.
      {"s+5", 5},
      {"s-0", 0},
      {"s 7", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(applied({c.arg}).start_color, c.start) << c.arg;
  EXPECT_EQ(applied({"e#ffffff"}).end_color, 0xFFFFFF);
  // "ff 000" has the right length, so the digits must be checked as well as counted.
  for (const char* arg :
       {"s#ff00", "s#ff00000", "s#gg0000", "e#", "s#ff 000"}) {
    try {
      applied({arg});
      ADD_FAILURE() << arg << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr("#rrggbb")) << arg;
    }
  }
  const struct {
    const char* arg;
    const char* says;
  } names[] = {
      {"ebleu",
       "the colour \"bleu\" in \"ebleu\" is not a colour name; the "
       "nearest is \"blue\""},
      {"sLightGray1", "nearest is \"lightgray\""},
      {"show", "nearest is \"snow\"; for the usage, run gradbands --help"},
  };
  for (const auto& c : names) {
    try {
      applied({c.arg});
      ADD_FAILURE() << c.arg << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(c.says)) << c.arg;
    }
  }
  // Only colours take the form: "n#5" is a bad number as before.
  EXPECT_THROW(applied({"n#5"}), RunError);
}

TEST(ReadSettings, SaysWhatWasReadInPartAndWhetherColoursWereGiven) {
  Settings settings;
  const SettingsRead read =
      read_settings({"h12.5", "n1O", "N3", "s0x565656"}, settings);
  // "n1O" ends in a letter O, so reading stops after 1. "N3" is read whole and gets no note.
  EXPECT_EQ(read.notes,
            (std::vector<std::string>{"\"h12.5\" was read as h12",
                                      "\"n1O\" was read as n1",
                                      "\"s0x565656\" was read as s0"}));
  EXPECT_TRUE(read.start_or_end_given);
  // The same settings still hold the start colour from the first call, so the flag must reflect
  // this call's arguments alone.
  EXPECT_FALSE(read_settings({"n3", "h5"}, settings).start_or_end_given);
}

}  // namespace
