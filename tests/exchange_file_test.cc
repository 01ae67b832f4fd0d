#include "exchange_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ExchangeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    path_ = dir_ / "jwc_temp.txt";
  }

  void write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string contents() { return read_exchange_file(path_); }
  size_t entries() {
    return std::distance(fs::directory_iterator(dir_),
                         fs::directory_iterator());
  }

  ScopedTempDir scratch_;
  fs::path dir_, path_;
};

TEST_F(ExchangeFileTest, ReadsBytesUnchanged) {
  const std::string bytes("a\r\n\x1a\xff\0b", 7);
  write(bytes);
  EXPECT_EQ(contents(), bytes);
}

TEST_F(ExchangeFileTest, MissingOrNotAFileIsAnError) {
  EXPECT_THROW(read_exchange_file(path_), std::runtime_error);
  fs::create_directory(path_);
  EXPECT_THROW(read_exchange_file(path_), std::runtime_error);
}

TEST_F(ExchangeFileTest, ReplacesInBlocks) {
  write("old");
  replace_file(path_, "\"jwc_temp.txt\"", [](const BlockSink& sink) {
    sink("new ");
    sink("");
    sink("bytes");
  });
  EXPECT_EQ(contents(), "new bytes");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ExchangeFileTest, FailureKeepsOldBytesAndRemovesTemporary) {
  write("old");
  EXPECT_THROW(replace_file(path_, "\"jwc_temp.txt\"",
                            [](const BlockSink& sink) {
                              sink("half");
                              throw std::runtime_error("producer failed");
                            }),
               std::runtime_error);
  EXPECT_EQ(contents(), "old");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
