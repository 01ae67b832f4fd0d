#include "still_as_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "message.h"
#include "scoped_temp_dir.h"

namespace {

constexpr int64_t kMs = 1000 * 1000;
constexpr int64_t kSecond = 1000 * kMs;

// A file last changed at 100 s, read at steady time 5 s; a fresh file made
// `made_after` later by the file system's clock, stamped `elapsed` later.
TEST(LaterChangeShows, OnlyWhenTheClockHadPassedAStep) {
  const struct {
    const char* name;
    int64_t step, made_after, elapsed;
    bool shows;
  } cases[] = {
      {"fine times, changed long before", 1, 10 * kSecond, 1 * kMs, true},
      {"fine times, changed just before the read", 1, 5 * kMs, 1 * kMs, false},
      {"fine times, past the clock's tick", 1, 40 * kMs, 1 * kMs, true},
      {"whole seconds, changed within the run", 2 * kSecond, 500 * kMs,
       10 * kMs, false},
      {"whole seconds, changed seconds before", 2 * kSecond, 5 * kSecond,
       10 * kMs, true},
      // The fresh file's time is late only because the run took long.
      {"a slow run after a recent change", 2 * kSecond, 3 * kSecond, 2500 * kMs,
       false},
      {"a clock behind the file's time", 1, -1 * kSecond, 1 * kMs, false},
      {"no step known", 0, 10 * kSecond, 1 * kMs, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileStamp read, fresh;
    read.mtime_ns = read.ctime_ns = 100 * kSecond;
    read.taken_ns = 5 * kSecond;
    fresh.mtime_ns = fresh.ctime_ns = read.ctime_ns + c.made_after;
    fresh.taken_ns = read.taken_ns + c.elapsed;
    EXPECT_EQ(later_change_shows(read, fresh, c.step), c.shows);
  }
  FileStamp untimed, fresh;
  fresh.mtime_ns = fresh.ctime_ns = 200 * kSecond;
  fresh.taken_ns = 1;
  EXPECT_FALSE(later_change_shows(untimed, fresh, 1)) << "no time taken";
}

class StillAsReadTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = scratch_ / "jwc_temp.txt";
    std::ofstream(path_, std::ios::binary) << " 1 2 3 4\r\n";
    std::error_code error;
    ASSERT_TRUE(stat_path(path_, true, read_, error));
  }
  // A fresh stamp from which the read stamp can rule a change out, or not.
  FileStamp fresh(bool rules_out) const {
    FileStamp stamp = read_;
    stamp.mtime_ns = stamp.ctime_ns =
        read_.ctime_ns + (rules_out ? 3600 * kSecond : 0);
    stamp.taken_ns = read_.taken_ns + 1;
    return stamp;
  }

  ScopedTempDir scratch_;
  std::string path_;
  FileStamp read_;
};

TEST_F(StillAsReadTest, BytesAreComparedWhereTheStampCannotTell) {
  EXPECT_NO_THROW(
      check_still_as_read(path_, read_, " 1 2 3 4\r\n", fresh(false)));
  // Bytes that differ from those in memory, under an unchanged stamp.
  EXPECT_THROW(check_still_as_read(path_, read_, " 1 2 3 5\r\n", fresh(false)),
               RunError);
  EXPECT_THROW(check_still_as_read(path_, read_, " 1 2 3 4\r", fresh(false)),
               RunError);
  // Where the stamp rules a change out, it is not read again.
  EXPECT_NO_THROW(
      check_still_as_read(path_, read_, " 1 2 3 5\r\n", fresh(true)));
}

TEST_F(StillAsReadTest, AFileGoneOrChangedIsReportedSo) {
  std::ofstream(path_, std::ios::binary | std::ios::app) << " 5 6 7 8\r\n";
  try {
    check_still_as_read(path_, read_, " 1 2 3 4\r\n", fresh(true));
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_THAT(e.what(),
                testing::HasSubstr("changed while it was being read"));
  }
  std::filesystem::remove(path_);
  EXPECT_THROW(check_still_as_read(path_, read_, " 1 2 3 4\r\n", fresh(true)),
               RunError);
}

}  // namespace
