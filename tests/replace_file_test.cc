/*
 * Checks that replace_file swaps a file's contents for blocks its callback places by offset, and
 * that a throwing callback leaves the old bytes in place.
 */
#include "replace_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    path_ = dir_ / "jwc_temp.txt";
  }

  void write(const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are flushed
    // before replace_file runs.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string contents() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t entries() {
    return std::distance(fs::directory_iterator(dir_),
                         fs::directory_iterator());
  }

  ScopedTempDir scratch_;
  fs::path dir_, path_;
};

TEST_F(ReplaceFileTest, ReplacesInBlocks) {
  write("old");
  replace_file(path_, "\"jwc_temp.txt\"", {}, [](const PositionedSink& sink) {
    // Blocks may be empty or out of order: "new " fills offsets 0 to 3, "bytes" 4 to 8.
    sink(4, "");
    sink(4, "bytes");
    sink(0, "new ");
  });
  EXPECT_EQ(contents(), "new bytes");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, FailureKeepsOldBytesAndRemovesTemporary) {
  write("old");
  EXPECT_THROW(replace_file(path_, "\"jwc_temp.txt\"", {},
                            [](const PositionedSink& sink) {
                              sink(0, "half");
                              throw std::runtime_error("producer failed");
                            }),
               std::runtime_error);
  EXPECT_EQ(contents(), "old");
  // A leftover temporary beside the target would make this 2.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
