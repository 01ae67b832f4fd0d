#include "options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message.h"

namespace {

TEST(ReadOptions, GradientOptions) {
  const Options o = read_options({"--perpendicular", "--blend=oklab",
                                  "--colors=#ff0000,255,#0000ff", "n3"});
  EXPECT_TRUE(o.gradient.perpendicular);
  EXPECT_EQ(o.gradient.blend, Blend::oklab);
  EXPECT_EQ(o.gradient.colors, (std::vector<int32_t>{255, 255, 0xFF0000}));
  EXPECT_EQ(o.setting_args, std::vector<std::string>{"n3"});
  EXPECT_EQ(read_options({"/blend=rgb"}).gradient.blend, Blend::rgb);

  const struct {
    std::vector<std::string> args;
    const char* says;
  } bad[] = {
      {{"--blend=lab"}, "--blend takes steps, rgb or oklab"},
      {{"--blend="}, "--blend takes steps, rgb or oklab"},
      {{"--colors=255"}, "2 to 16 colours, not 1"},
      {{"--colors=" +
        [] {
          std::string list = "0";
          for (int i = 1; i < 17; ++i) list += "," + std::to_string(i);
          return list;
        }()},
       "2 to 16 colours, not 17"},
      {{"--colors=#ff000,0"}, "not \"#ff000\""},
      {{"--colors=1,,2"}, "not \"\""},
      {{"--colors=12abc,0"}, "not \"12abc\""},
  };
  for (const auto& c : bad) {
    try {
      read_options(c.args);
      ADD_FAILURE() << testing::PrintToString(c.args) << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind, Failure::usage);
      EXPECT_THAT(e.what(), testing::HasSubstr(c.says));
    }
  }
}

}  // namespace
