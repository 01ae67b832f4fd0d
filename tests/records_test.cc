#include "records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) lines.push_back(next_line(bytes));
  return lines;
}

TEST(NextLine, LineEnds) {
  using Lines = std::vector<std::string_view>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      {"a\rb\r\r\n", {"a\rb\r"}},  // only the CR right before LF goes
      {"a\r", {"a\r"}},
      {std::string("x\x1ay\n\0z", 6), {"x\x1ay", std::string_view("\0z", 2)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split_lines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ParseLineRecords, SkipsOtherLinesAndNamesTheBadOne) {
  const Records records =
      parse_line_records("hq\r\n\n\t1 2 3 4\n 1 2 3 4\r\n 5 6 7 8 9");
  EXPECT_EQ(records.segments,
            (std::vector<Segment>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
  EXPECT_EQ(records.other_lines, 3u);

  const std::string long_tail(500, 'z');
  const std::string bad_line = " 1 2 oops\r4 " + long_tail;
  try {
    parse_line_records("x\n 1 2 3 4\n" + bad_line + "\r\n 1 2 3 4");
    FAIL();
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_THAT(message, testing::StartsWith("line 3 "));
    EXPECT_THAT(message, testing::HasSubstr("field 3"));
    EXPECT_THAT(message, testing::HasSubstr("\" 1 2 oops\\x0d4 zzz"));
    EXPECT_LT(message.size(), 250u) << message;  // cut short
  }
}

// Large files are read on several threads: the segments, the count of
// other lines and the first bad line's number must not depend on that.
TEST(ParseLineRecords, LargeFileReadsAsASmallOneDoes) {
  std::string bytes;
  size_t records = 0, others = 0;
  for (int i = 0; bytes.size() < (9u << 20); ++i) {
    if (i % 7 == 3) {
      bytes += "hq comment\r\n";
      ++others;
    } else {
      bytes += " " + std::to_string(i) + " 1 2 " + std::to_string(-i) + "\r\n";
      ++records;
    }
  }
  const Records parsed = parse_line_records(bytes);
  ASSERT_EQ(parsed.segments.size(), records);
  EXPECT_EQ(parsed.other_lines, others);
  for (size_t k = 0, i = 0; k < parsed.segments.size(); ++i) {
    if (i % 7 == 3) continue;
    ASSERT_EQ(parsed.segments[k].ax, static_cast<double>(i)) << k;
    ASSERT_EQ(parsed.segments[k].by, -static_cast<double>(i)) << k;
    ++k;
  }

  // Bad lines in several slices: the first one is named.
  const size_t lines = records + others;
  for (size_t bad : {lines / 2, lines - 1, size_t{5}}) {
    std::string broken;
    size_t number = 0;
    for (std::string_view rest = bytes; !rest.empty();) {
      const std::string_view line = next_line(rest);
      broken += ++number == bad || number == lines ? std::string(" 1 2 x 4")
                                                   : std::string(line);
      broken += "\r\n";
    }
    try {
      parse_line_records(broken);
      FAIL() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(),
                  testing::StartsWith("line " + std::to_string(bad) + " "));
    }
  }
}

TEST(ParseLineRecord, RejectsMalformed) {
  for (const char* line :
       {" ", " 1 2 3", " 1 2 3 ", "  1 2 3 4", " 1  2 3 4", " 1 2 3 x",
        " a 2 3 4", " 1 2 3 1e999", " 1 2 3 1e-999", " 1 2 3 \t"}) {
    Segment segment;
    std::string why;
    EXPECT_FALSE(parse_line_record(line, segment, why)) << line;
    EXPECT_FALSE(why.empty()) << line;
  }
}

}  // namespace
