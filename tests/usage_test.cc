#include "usage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "options.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first screen of a 25-row console window holds what most runs need;
// no line wraps in an 80-column one.
TEST(Usage, FirstScreenAndWidth) {
  const std::vector<std::string> lines = lines_of(usage_text());
  std::string first_screen;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 79u) << lines[i];
    if (i < 24) first_screen += lines[i] + "\n";
  }
  for (const char* needed :
       {"usage: gradbands", "sN", "eN", "nN", "hN", "--preview", "--help",
        "--version", "Exit status", "2 bad command line", "preview\nfile"})
    EXPECT_THAT(first_screen, testing::HasSubstr(needed));
}

// Every option is in the help, and every spelling that works is named.
TEST(Usage, NamesEveryOptionAndSpelling) {
  const std::string text = usage_text();
  for (const std::string& name : option_names())
    EXPECT_THAT(text, testing::HasSubstr("--" + name)) << name;
  for (const char* spelling :
       {"-name or /name", "\"=\" or \":\"", "/preview:try.svg",
        "--preview=FILE.svg", "/?", "-h", "every system", "are ignored",
        "no option is a bad command line"})
    EXPECT_THAT(text, testing::HasSubstr(spelling));
}

}  // namespace
