#include "exchange_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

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

class ExchangeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("gradbands_") +
            testing::UnitTest::GetInstance()->current_test_info()->name() +
            "_" + std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "jwc_temp.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string contents() { return read_exchange_file(path_); }
  size_t entries() {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  }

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
  replace_file(path_, [](const BlockSink& sink) {
    sink("new ");
    sink("");
    sink("bytes");
  });
  EXPECT_EQ(contents(), "new bytes");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ExchangeFileTest, FailureKeepsOldBytesAndRemovesTemporary) {
  write("old");
  EXPECT_THROW(replace_file(path_,
                            [](const BlockSink& sink) {
                              sink("half");
                              throw std::runtime_error("producer failed");
                            }),
               std::runtime_error);
  EXPECT_EQ(contents(), "old");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
