#include "band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

TEST(ParseDecimalDouble, ReadsLongestPrefix) {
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
  for (const auto& c : cases)
    EXPECT_EQ(parse_decimal_double(c.text), c.value) << c.text;
  EXPECT_TRUE(std::signbit(parse_decimal_double("-0")));
  EXPECT_EQ(parse_decimal_double("inf"), HUGE_VAL);
  EXPECT_EQ(parse_decimal_double("-Infinity"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(parse_decimal_double("nan")));
  EXPECT_TRUE(std::isnan(parse_decimal_double("NaN(123)")));
}

TEST(ParseDecimalDouble, Rejects) {
  for (const char* text :
       {"", " ", "abc", "+", "-", "+-1", "--1", ".", "e5", "x1", "-.", "+ 1"})
    EXPECT_THROW(parse_decimal_double(text), std::invalid_argument) << text;
  for (const char* text : {"1e309", "-1e400", "1e-400", "0x1p99999"})
    EXPECT_THROW(parse_decimal_double(text), std::out_of_range) << text;
}

TEST(LineToBand, Texts) {
  const struct {
    const char* line;
    double offset, band_height;
    const char* band;
  } cases[] = {
      {" 0 0 100 0", 0, 50,
       "sl 0.000000 0.000000 100.000000 0.000000 100.000000 -50.000000 "
       "0.000000 -50.000000"},
      {" 0 0 100 0", 50, 50,
       "sl 0.000000 -50.000000 100.000000 -50.000000 100.000000 -100.000000 "
       "0.000000 -100.000000"},
      {" 0 0 100 100", 0, 10,
       "sl 0.000000 0.000000 100.000000 100.000000 100.000000 90.000000 "
       "0.000000 -10.000000"},
      {" 10 20 30 40 7 8", 0, 1,
       "sl 10.000000 20.000000 30.000000 40.000000 30.000000 39.000000 "
       "10.000000 19.000000"},
      // Negative height: the lower corners lie above.
      {" 0 0 1 0", 0, -2,
       "sl 0.000000 0.000000 1.000000 0.000000 1.000000 2.000000 0.000000 "
       "2.000000"},
      // (0.3 - 0.2) - 0.1 lies just below zero.
      {" 0 0.3 10 0.3", 0.2, 0.1,
       "sl 0.000000 0.100000 10.000000 0.100000 10.000000 -0.000000 "
       "0.000000 -0.000000"},
      {" -0 1.5e2 12abc 1e20", 0, 0,
       "sl -0.000000 150.000000 12.000000 100000000000000000000.000000 "
       "12.000000 100000000000000000000.000000 -0.000000 150.000000"},
      // Trailing CR stays in the last field and is ignored by the number.
      {" 1 2 3 4\r", 0, 0,
       "sl 1.000000 2.000000 3.000000 4.000000 3.000000 4.000000 1.000000 "
       "2.000000"},
      {" 1\t 2 3 \t4 ", 0, 0,
       "sl 1.000000 2.000000 3.000000 4.000000 3.000000 4.000000 1.000000 "
       "2.000000"},
      {" 0x10 inf -inf 0", 1, 1,
       "sl 16.000000 inf -inf -1.000000 -inf -2.000000 16.000000 inf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_to_band(c.line, c.offset, c.band_height), c.band) << c.line;
}

TEST(ParseLineRecord, RejectsMalformed) {
  for (const char* line :
       {" ", " 1 2 3", " 1 2 3 ", "  1 2 3 4", " 1  2 3 4", " 1 2 3 x",
        " a 2 3 4", " 1 2 3 1e999", " 1 2 3 1e-999", " 1 2 3 \t"})
    EXPECT_THROW(parse_line_record(line), std::invalid_argument) << line;
}

}  // namespace
