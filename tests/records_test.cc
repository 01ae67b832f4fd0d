#include "records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// About `size` bytes of records, every seventh line another kind.
std::string numbered_records(size_t size, size_t& records, size_t& others) {
  std::string bytes;
  records = others = 0;
  for (int i = 0; bytes.size() < size; ++i) {
    if (i % 7 == 3) {
      bytes += "hq comment\r\n";
      ++others;
    } else {
      bytes += " " + std::to_string(i) + " 1 2 " + std::to_string(-i) + "\r\n";
      ++records;
    }
  }
  return bytes;
}

// `bytes` with line `bad` (1-based) and the last line made bad records.
std::string with_bad_lines(std::string_view bytes, size_t bad) {
  size_t lines = 0;
  for (std::string_view rest = bytes; !rest.empty(); next_line(rest)) ++lines;
  std::string broken;
  size_t number = 0;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::string_view line = next_line(rest);
    broken += ++number == bad || number == lines ? std::string(" 1 2 x 4")
                                                 : std::string(line);
    broken += "\r\n";
  }
  return broken;
}

// Large files are read on several threads: the segments, the count of
// other lines and the first bad line's number must not depend on that.
TEST(ParseLineRecords, LargeFileReadsAsASmallOneDoes) {
  size_t records = 0, others = 0;
  const std::string bytes = numbered_records(9u << 20, records, others);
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
    try {
      parse_line_records(with_bad_lines(bytes, bad));
      FAIL() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(),
                  testing::StartsWith("line " + std::to_string(bad) + " "));
    }
  }
}

// The reader gives what parse_line_records gives, whichever threads ask
// for which records in whatever order, and reads every slice once.
TEST(RecordReader, ThreadsAskingInAnyOrderGetTheSameSegments) {
  size_t records = 0, others = 0;
  const std::string bytes = numbered_records(3u << 20, records, others);
  const Records parsed = parse_line_records(bytes);
  RecordReader reader(bytes);
  ASSERT_EQ(reader.count(), records);
  std::atomic<int> early{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Strides of different lengths, one thread from the end.
      const uint64_t step = 997 * static_cast<uint64_t>(t + 1);
      for (uint64_t k = 0; k <= records; k += step) {
        const uint64_t count = t == 3 ? records - k : k;
        reader.read_up_to(count);
        // There on return, not only in the end.
        if (count > 0 &&
            !(reader.segments()[count - 1] == parsed.segments[count - 1]))
          ++early;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(early, 0);
  reader.finish();
  for (size_t k = 0; k < records; ++k)
    ASSERT_EQ(reader.segments()[k], parsed.segments[k]) << k;
}

// Segments before a bad record's slice can be had; asking past it, or for
// the rest, names the first bad record of the file, as often as asked.
TEST(RecordReader, NamesTheFirstBadRecord) {
  size_t records = 0, others = 0;
  const std::string bytes = numbered_records(1u << 20, records, others);
  const size_t bad = (records + others) / 2;
  const std::string broken = with_bad_lines(bytes, bad);
  const auto names_it = [&](const std::function<void()>& read) {
    try {
      read();
      ADD_FAILURE() << "no bad record found";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(),
                  testing::StartsWith("line " + std::to_string(bad) + " "));
    }
  };
  RecordReader reader(broken);
  reader.read_up_to(1000);
  EXPECT_EQ(reader.segments()[999].ax, 1166.0);
  names_it([&] { reader.read_up_to(reader.count()); });
  names_it([&] { reader.finish(); });
  RecordReader finished(broken);
  names_it([&] { finished.finish(); });
  EXPECT_EQ(RecordReader(" 1 2 3 4").count(), 1u);
  EXPECT_EQ(RecordReader("hq\r\n").count(), 0u);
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
