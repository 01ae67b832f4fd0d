#include "temp_file.h"

#include <gtest/gtest.h>

namespace {

TEST(TempFileName, OnlyTheTemporaryPatternIsSwept) {
  const std::string target = "jwc_temp.txt";
  EXPECT_TRUE(is_temp_file_name("jwc_temp.txt.0123456789abcdef.tmp", target));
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
  EXPECT_NE(rescued_copy_name("jwc_temp.txt"),
            rescued_copy_name("jwc_temp.txt"));
}

}  // namespace
