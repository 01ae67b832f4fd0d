#include "number_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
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

// Each text is read as the view of its own bytes only, followed in memory
// by digits the reader must not see: value bits, end and status as
// documented, whatever the text's length.
TEST(ReadDouble, EdgeTextsWithinTheirView) {
  const struct {
    std::string_view text;
    size_t end;  // offset of `ptr`
    std::errc ec;
    double value;  // compared bit for bit when ec is success
  } cases[] = {
      {"0", 1, std::errc(), 0},
      {"-0", 2, std::errc(), -0.0},
      {"0.", 2, std::errc(), 0},
      {".5", 2, std::errc(), 0.5},
      {"5.", 2, std::errc(), 5},
      {"-.5", 3, std::errc(), -0.5},
      {"1234567", 7, std::errc(), 1234567},
      {"12345678", 8, std::errc(), 12345678},
      {"0.1234567", 9, std::errc(), 0.1234567},
      {"0.12345678", 10, std::errc(), 0.12345678},
      {"1234567.1234567", 15, std::errc(), 1234567.1234567},
      {"12345678.1234567", 16, std::errc(), 12345678.1234567},
      {"1234567.12345678", 16, std::errc(), 1234567.12345678},
      {"123456789012345", 15, std::errc(), 123456789012345},
      {"1234567890123456", 16, std::errc(), 1234567890123456},
      {"9007199254740993", 16, std::errc(), 9007199254740992},
      {"0.000000000000001", 17, std::errc(), 1e-15},
      {"000000000000000000000012.5", 26, std::errc(), 12.5},
      {"1.2.3", 3, std::errc(), 1.2},
      {"12a", 2, std::errc(), 12},
      {"12 ", 2, std::errc(), 12},
      {"12 34", 2, std::errc(), 12},
      {"-12.75 3", 6, std::errc(), -12.75},
      {"12e", 2, std::errc(), 12},
      {"12e3", 4, std::errc(), 12000},
      {"1.5E-1x", 6, std::errc(), 0.15},
      {"12.e1", 5, std::errc(), 120},
      {"+5", 2, std::errc(), 5},
      {"+5.25", 5, std::errc(), 5.25},
      {std::string_view("7\0"
                        "9",
                        3),
       1, std::errc(), 7},
      {"0x10", 4, std::errc(), 16},
      {"0x", 1, std::errc(), 0},
      {"-", 0, std::errc::invalid_argument, 0},
      {"+", 0, std::errc::invalid_argument, 0},
      {".", 0, std::errc::invalid_argument, 0},
      {"", 0, std::errc::invalid_argument, 0},
      {"1e999", 5, std::errc::result_out_of_range, 0},
  };
  for (const auto& c : cases) {
    const std::string memory = std::string(c.text) + "98765432109876543210";
    const std::string_view view(memory.data(), c.text.size());
    double value = -99;
    const std::from_chars_result result = read_double(view, value);
    const std::string shown(c.text);
    EXPECT_EQ(result.ec, c.ec) << shown;
    if (c.ec != std::errc()) continue;
    EXPECT_EQ(result.ptr - view.data(), static_cast<std::ptrdiff_t>(c.end))
        << shown;
    EXPECT_EQ(std::memcmp(&value, &c.value, sizeof value), 0)
        << shown << " read as " << value;
  }
}

// Random plain decimals of 0 to 15 digits, the point anywhere or nowhere,
// followed by what ends a field in a record (or by more of a number), each
// in a view that ends at a random place after it, with digits beyond the
// view: read as from_chars reads the same view.
TEST(ReadDouble, RandomPlainDecimalsReadAsFromChars) {
  std::mt19937 rng(32);
  const char* const kAfter[] = {"",    " ", "x",  "e",  "e5",
                                "E-2", ".", ".7", "\r", "-"};
  for (int i = 0; i < 300000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const int digits = static_cast<int>(rng() % 16);
    const int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    if (point == digits) text += '.';
    text += kAfter[rng() % std::size(kAfter)];
    text += std::string(rng() % 20, ' ');
    const std::string memory = text + "1234567890123456789";
    const std::string_view view(memory.data(), text.size());
    double expected = 0, value = 0;
    const std::from_chars_result wanted =
        std::from_chars(view.data(), view.data() + view.size(), expected);
    const std::from_chars_result result = read_double(view, value);
    ASSERT_EQ(result.ec, wanted.ec) << text;
    if (wanted.ec != std::errc()) continue;
    ASSERT_EQ(result.ptr, wanted.ptr) << text;
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << text << " read as " << value;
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
