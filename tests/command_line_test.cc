/*
 * Checks how one-letter arguments change the default settings. Each test passes its arguments
 * through applied(), which starts from fresh Settings, so no case sees another's values; a bad
 * value leaves it as a RunError.
 */
#include "command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message.h"

namespace {

Settings applied(const std::vector<std::string>& args) {
  Settings settings;
  apply_command_line(args, settings);
  return settings;
}

TEST(ApplyCommandLine, SetsFields) {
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
  // A repeated letter keeps its last value, "h12.5" loses its fraction, and colours outside 24
  // bits are stored as given.
  for (const auto& c : cases) {
    const Settings s = applied(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(s.start_color, c.expected.start_color);
    EXPECT_EQ(s.end_color, c.expected.end_color);
    EXPECT_EQ(s.band_count, c.expected.band_count);
    EXPECT_EQ(s.total_height, c.expected.total_height);
  }
}

TEST(ApplyCommandLine, BadValueNamesTheArgument) {
  // These have no number after the letter, or one outside 32 bits: -2147483649 is one below
  // INT32_MIN.
  for (const char* arg : {"n", "hx", "nx5", "height500", "s", "e+",
                          "n99999999999", "S-2147483649"}) {
    try {
      // The valid "n3" comes first, so the message must pick out the argument at fault, in its
      // original case.
      applied({"n3", arg});
      ADD_FAILURE() << arg << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(std::string("\"") + arg + "\""));
    }
  }
}

TEST(ApplyCommandLine, MegabyteArguments) {
  const std::string digits(1 << 20, '9');
  EXPECT_EQ(applied({"x" + digits}).band_count, 20);
  // Length alone is no overflow: leading zeros leave the value at 7.
  EXPECT_EQ(applied({"n" + std::string(1 << 20, '0') + "7"}).band_count, 7);
  try {
    applied({"n" + digits});
    ADD_FAILURE() << "accepted";
  } catch (const RunError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u) << "cut short";
  }
}

}  // namespace
