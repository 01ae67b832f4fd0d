#include "fixed6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::string fixed6(double value) {
  std::string out;
  append_fixed6(out, value);
  return out;
}

TEST(Fixed6, MatchesPrintfFormat) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0.000000"},
      {-0.0, "-0.000000"},
      {100, "100.000000"},
      {-50, "-50.000000"},
      {0.1, "0.100000"},
      {-1e-7, "-0.000000"},
      {0.0000005, "0.000000"},   // binary value lies just below the tie
      {0.0000015, "0.000002"},   // and this one just above
      {2.5e-6, "0.000003"},
      {1.25e-6, "0.000001"},
      {1e20, "100000000000000000000.000000"},
      {123456.789012345, "123456.789012"},
      {-99999.9999995, "-99999.999999"},
      {-99999.9999996, "-100000.000000"},
      {9007199254740993.0, "9007199254740992.000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed6(c.value), c.text) << c.value;
}

TEST(Fixed6, LongestValue) {
  const std::string text = fixed6(-std::numeric_limits<double>::max());
  EXPECT_EQ(text.size(), 1 + 309 + 7u);
  EXPECT_EQ(text.substr(0, 8), "-1797693");
  EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

}  // namespace
