#include "number_reader.h"

#include <gtest/gtest.h>

#include <cmath>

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
