/*
 * Runs two text helpers over tables of inputs: quoting a string so that it fits on one line of a
 * message, and counting the edits between two words.
 */
#include "message.h"

#include <gtest/gtest.h>

namespace {

// Control bytes become \x and two hex digits, and quotes gain a backslash, but a backslash stays
// single, so Windows paths read as typed.
TEST(QuotedText, EscapesWhatWouldBreakTheLine) {
  const struct {
    std::string text;
    size_t max;
    const char* quoted;
  } cases[] = {
      {"plain", 200, "\"plain\""},
      {"a\nb\rc\td", 200, "\"a\\x0ab\\x0dc\\x09d\""},
      {"say \"hi\"", 200, "\"say \\\"hi\\\"\""},
      {"C:\\drawings\\a", 200, "\"C:\\drawings\\a\""},
      {std::string("\0\x7f", 2), 200, "\"\\x00\\x7f\""},
      {"\xe5\x9b\xb3", 200, "\"\xe5\x9b\xb3\""},  // UTF-8 kept as it is
      {"abcdef", 3, "\"abc...\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quoted_text(c.text, c.max), c.quoted)
        << testing::PrintToString(c.text);
}

// Swapped neighbours cost one edit, not two.
TEST(EditDistance, CountsTyposOnce) {
  const struct {
    const char* a;
    const char* b;
    size_t edits;
  } cases[] = {
      {"preview", "preview", 0}, {"preveiw", "preview", 1},  // a swap
      {"prevew", "preview", 1},  {"colours", "colors", 1},
      {"", "show", 4},           {"blend", "blond", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(edit_distance(c.a, c.b), c.edits) << c.a << " " << c.b;
}

}  // namespace
