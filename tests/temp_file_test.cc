/*
 * Tests how temporary files are named, how far ahead their space is reserved, and what is left on
 * disk once they are finished. The fixture puts a target holding "old" in a scratch directory and
 * prepares a little over 300000 bytes to write. Its tests drive a TempFile through write_at and
 * finish, and the last one on to commit. Disk use is read from the temporary file itself, found by
 * its name, so it is measured before commit.
 */
#include "temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "scoped_temp_dir.h"

namespace {

TEST(TempFileName, OnlyTheTemporaryPatternIsSwept) {
  const std::string target = "jwc_temp.txt";
  EXPECT_TRUE(is_temp_file_name("jwc_temp.txt.0123456789abcdef.tmp", target));
  // Each name misses by one thing: no suffix, capital digits, fifteen digits instead of sixteen,
  // something after .tmp, another target, or a letter past f.
  for (const char* name :
       {"jwc_temp.txt", "jwc_temp.txt.0123456789ABCDEF.tmp",
        "jwc_temp.txt.0123456789abcde.tmp",
        "jwc_temp.txt.0123456789abcdef.tmp.1", "other.txt.0123456789abcdef.tmp",
        "jwc_temp.txt.0123456789abcdeg.tmp"})
    EXPECT_FALSE(is_temp_file_name(name, target)) << name;
}

// A copy kept because it is the only complete one must survive the next
// run's sweep.
TEST(TempFileName, ARescuedCopyIsNeverSwept) {
  for (const char* target : {"jwc_temp.txt", "dir/jwc_temp.txt", "p.svg"}) {
    const std::filesystem::path rescued = rescued_copy_name(target);
    EXPECT_EQ(rescued.parent_path(),
              std::filesystem::path(target).parent_path());
    EXPECT_EQ(rescued.extension(), std::filesystem::path(target).extension());
    EXPECT_FALSE(
        is_temp_file_name(rescued.filename().u8string(),
                          std::filesystem::path(target).filename().u8string()))
        << rescued;
  }
  // Two calls for one target differ, so a second rescued copy does not take the first one's name.
  EXPECT_NE(rescued_copy_name("jwc_temp.txt"),
            rescued_copy_name("jwc_temp.txt"));
}

TEST(ReservationEnd, ALittlePastTheExpectationFirstThenInSteps) {
  constexpr uint64_t kStep = 8 << 20, kMax = UINT64_MAX;
  struct Case {
    uint64_t reserved, end, expected, want;
  };
  // The little past is a thirty-second: 3200 + 3200 / 32 = 3300. Later steps count from the end of
  // the reservation, not of the write: 3300 reserved and a write to 3301 give 3300 + 8 MiB. Sums
  // that would wrap stay at the largest value.
  for (const Case& c : {
           Case{0, 100, 0, 100},                  // unknown: first exactly,
           Case{100, 101, 0, 100 + kStep},        // then in steps
           Case{kStep, 50, 0, kStep},             // already reserved
           Case{0, 100, 3200, 3300},              // a little past
           Case{0, 5000, 3200, 5000},             // or the first write's end
           Case{3300, 3301, 3200, 3300 + kStep},  // steps beyond
           Case{0, 1, kMax, kMax},                // no overflow
           Case{kMax - 10, kMax - 5, 0, kMax},    //
       })
    EXPECT_EQ(reservation_end(c.reserved, c.end, c.expected), c.want)
        << c.reserved << " " << c.end << " " << c.expected;
}

struct Allocation {
  uint64_t size = 0, allocated = 0, block = 0;
  // What is allocated beyond the blocks the bytes need.
  uint64_t excess() const {
    // Rounds up to whole blocks: 300001 bytes in blocks of 4096 need 74 blocks, 303104 bytes. The
    // block size must not be zero.
    const uint64_t needed = (size + block - 1) / block * block;
    // The values are unsigned, so a file with fewer blocks than its size needs must not reach the
    // subtraction.
    return allocated > needed ? allocated - needed : 0;
  }
};

Allocation allocation_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // st_blocks counts units of 512 bytes, whatever st_blksize says.
  return {static_cast<uint64_t>(st.st_size),
          static_cast<uint64_t>(st.st_blocks) * 512,
          static_cast<uint64_t>(st.st_blksize)};
}

class TempFileWrite : public testing::Test {
 protected:
  void SetUp() override {
    target_ = std::filesystem::path(scratch_.path()) / "jwc_temp.txt";
    std::ofstream(target_, std::ios::binary) << "old";
    // The running number makes every line different, so a block written at the wrong place would
    // show.
    for (size_t i = 0; bytes_.size() < 300000; ++i)
      bytes_ += "lc10 " + std::to_string(i) + "\r\n";
  }
  // Writes the bytes in blocks as the band writer does, in order.
  void write(TempFile& temp) {
    constexpr size_t kBlock = 16 << 10;
    for (size_t at = 0; at < bytes_.size(); at += kBlock)
      temp.write_at(at, std::string_view(bytes_).substr(at, kBlock));
  }
  // Returns the first match, so a test keeps only one TempFile alive at a time.
  std::filesystem::path temp_path() {
    for (const auto& entry :
         std::filesystem::directory_iterator(target_.parent_path()))
      if (is_temp_file_name(entry.path().filename().string(), "jwc_temp.txt"))
        return entry.path();
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  std::string target_bytes() {
    std::ifstream in(target_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScopedTempDir scratch_;
  std::filesystem::path target_;
  std::string bytes_;
};

// Giving back a reservation at finish waits on the disk: with a good
// expectation the file is reserved once and finish gives nothing back,
// keeping only a little; a large excess is given back.
TEST_F(TempFileWrite, AGoodExpectationIsReservedOnceAndKept) {
  uint64_t unknown_excess = 0;
  {
    TempFile temp(target_, "\"jwc_temp.txt\"");
    write(temp);
    // Measured before any finish, while the 8 MiB step taken by the second block is still
    // reserved.
    unknown_excess = allocation_of(temp_path()).excess();
  }
  if (unknown_excess < kKeptReserve)
    GTEST_SKIP() << "this file system reserves no space ahead";
  TempFile temp(target_, "\"jwc_temp.txt\"", bytes_.size());
  // One byte is enough to trigger the whole reservation, about 309375 bytes for 300000 expected;
  // the checks allow a block for rounding.
  temp.write_at(0, std::string_view(bytes_).substr(0, 1));
  const Allocation first = allocation_of(temp_path());
  EXPECT_GE(first.allocated + first.block, bytes_.size()) << "one reservation";
  EXPECT_LE(first.allocated, bytes_.size() + bytes_.size() / 32 + first.block);
  temp.write_at(1, std::string_view(bytes_).substr(1));
  temp.finish(nullptr, 0600);
  EXPECT_EQ(allocation_of(temp_path()).allocated, first.allocated)
      << "nothing given back";
}

TEST_F(TempFileWrite, AnyExpectationGivesEveryByteAndLittleReserve) {
  const uint64_t size = bytes_.size();
  struct Case {
    // most_kept is zero where finish must give the excess back. An expectation of size - 1 still
    // covers the last byte through its thirty-second, so no step is added.
    uint64_t expected, most_kept;
  };
  // Past the expectation, writes reserve 8 MiB steps, given back.
  for (const Case& c :
       {Case{0, 0}, Case{1, 0}, Case{size / 4, 0}, Case{size - 1, size / 32},
        Case{size, size / 32}, Case{size * 16, 0}}) {
    TempFile temp(target_, "\"jwc_temp.txt\"", c.expected);
    write(temp);
    temp.finish(nullptr, 0600);
    const Allocation after = allocation_of(temp_path());
    EXPECT_LE(after.excess(), c.most_kept + after.block) << c.expected;
    temp.commit();
    EXPECT_EQ(target_bytes(), bytes_) << c.expected;
  }
}

}  // namespace
