#include "number_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t int32_of(std::string_view text) {
  int32_t value = -99;
  EXPECT_EQ(read_int32(text, value).ec, std::errc()) << text;
  return value;
}

std::errc int32_status(std::string_view text) {
  int32_t value = 0;
  return read_int32(text, value).ec;
}

double double_of(std::string_view text) {
  double value = -99;
  EXPECT_EQ(read_double(text, value).ec, std::errc()) << text;
  return value;
}

std::errc double_status(std::string_view text) {
  double value = 0;
  return read_double(text, value).ec;
}

TEST(IsCSpace, TheCLocalesWhiteSpace) {
  for (int c = -128; c < 128; ++c)
    EXPECT_EQ(is_c_space(static_cast<char>(c)), c == ' ' || c == '\t' ||
                                                    c == '\n' || c == '\v' ||
                                                    c == '\f' || c == '\r')
        << c;
}

TEST(ReadInt32, ReadsLeadingNumber) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"12abc", 12},
      {"12.5", 12},
      {"+7", 7},
      {"-7", -7},
      {"-0", 0},
      {" \t\n\v\f\r42", 42},
      {"0x565656", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"00000000000000000000001", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(int32_of(c.text), c.value) << c.text;
}

TEST(ReadInt32, Rejects) {
  for (const char* text : {"", " ", "x5", "+", "-", "+-5", "-+5", "--5", ".5",
                           "\x01"
                           "5",
                           "e5"})
    EXPECT_EQ(int32_status(text), std::errc::invalid_argument) << text;
  for (const char* text :
       {"2147483648", "-2147483649", "99999999999999999999999"})
    EXPECT_EQ(int32_status(text), std::errc::result_out_of_range) << text;
}

TEST(ReadDouble, ReadsLongestPrefix) {
  const struct {
    const char* text;
    double value;
  } cases[] =
      {
          {"0", 0},           {"1.5e2", 150},      {"12abc", 12},
          {"+3.25", 3.25},    {"-0.5", -0.5},      {".5", 0.5},
          {"5.", 5},          {"1e", 1},           {"1e+", 1},
          {"2E-3", 0.002},    {" \t\v\f\r\n7", 7}, {"0x1p4", 16},
          {"-0X1.8p1", -3},   {"0x.8", 0.5},       {"0x", 0},
          {"0xg", 0},         {"0x1p", 1},         {"1,5", 1},
          {"1e-310", 1e-310},  // subnormal: a double holds it
          {"0e-999", 0},
      };
  for (const auto& c : cases) EXPECT_EQ(double_of(c.text), c.value) << c.text;
  EXPECT_TRUE(std::signbit(double_of("-0")));
}

// Plain decimals take a shorter way than from_chars: the value must be the
// same bit for bit, and the end the same, at the digit counts where the
// shorter way stops applying and on values whose rounding is close.
TEST(ReadDouble, PlainDecimalsReadAsFromCharsDoes) {
  std::vector<std::string> texts = {
      "0.1",
      "0.3",
      "-0.7",
      "1.000000",
      "123456789012345",
      "1234567890123456",
      "12345678901234567890123",
      "0.000000000000001",
      "9007199254740993",
      "900719925474099.3",
      "3.14159265358979",
      "00000000000000012.5",
      "5.",
      "12.5.3",
      "7x",
      "0.1e1",
      "1044370.3570741501"};  // one division would round twice
  // Coordinates as drawings hold them: up to 6 decimals at any magnitude.
  for (int i = 1; i < 20000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", i % 7,
                  (i * 7919 % 100003) * std::pow(10.0, i % 11 - 5));
    texts.emplace_back(text);
  }
  for (const std::string& text : texts) {
    const char* end = text.data() + text.size();
    double expected = 0, value = 0;
    const char* expected_end = std::from_chars(text.data(), end, expected).ptr;
    const std::from_chars_result result = read_double(text, value);
    ASSERT_EQ(result.ec, std::errc()) << text;
    EXPECT_EQ(result.ptr, expected_end) << text;
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
  }
}

TEST(ReadDouble, Rejects) {
  for (const char* text :
       {"", " ", "abc", "+", "-", "+-1", "--1", ".", "e5", "x1", "-.", "+ 1"})
    EXPECT_EQ(double_status(text), std::errc::invalid_argument) << text;
  // C's words for what is no finite number.
  for (const char* text : {"nan", "NaN", "-nan", "+NAN", "nan(123)", "nanx"})
    EXPECT_EQ(double_status(text), std::errc::invalid_argument) << text;
  for (const char* text : {"1e309", "-1e400", "1e-400", "0x1p99999", "inf",
                           "-INF", "+Infinity", "infinit", "iNfInItY5"})
    EXPECT_EQ(double_status(text), std::errc::result_out_of_range) << text;
}

}  // namespace
