/*
 * Checks that reading the exchange file returns its exact bytes and throws when there is no
 * regular file to read, with a scratch directory for each test.
 */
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
  std::string contents() { return read_exchange_file(path_).bytes; }
  size_t entries() {
    return std::distance(fs::directory_iterator(dir_),
                         fs::directory_iterator());
  }

  ScopedTempDir scratch_;
  fs::path dir_, path_;
};

TEST_F(ExchangeFileTest, ReadsBytesUnchanged) {
  // The explicit length keeps the NUL and the "b" after it; without it the string would end at the
  // NUL.
  const std::string bytes("a\r\n\x1a\xff\0b", 7);
  write(bytes);
  EXPECT_EQ(contents(), bytes);
}

TEST_F(ExchangeFileTest, MissingOrNotAFileIsAnError) {
  EXPECT_THROW(read_exchange_file(path_), std::runtime_error);
  // The name now exists, but as a directory, which must fail like a missing file.
  fs::create_directory(path_);
  EXPECT_THROW(read_exchange_file(path_), std::runtime_error);
}

}  // namespace
