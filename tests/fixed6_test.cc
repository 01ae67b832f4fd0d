/*
 * Checks the writing of doubles with six decimals, first against a table of known texts, then
 * against std::to_chars on many generated values. The table goes through the appending function
 * and the bulk test through the one that writes into a buffer, so both are exercised.
 */
#include "fixed6.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::string fixed6(double value) {
  std::string out;
  append_fixed6(out, value);
  return out;
}

TEST(Fixed6, MatchesPrintfFormat) {
  // The sign stays even when the digits round to zero, as with -1e-7. Rounding can carry through
  // all digits, as in -99999.9999996, and 9007199254740993 is no double, so the literal itself
  // already becomes ...992.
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
      {0.0000005, "0.000000"},  // binary value lies just below the tie
      {0.0000015, "0.000002"},  // and this one just above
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
  // A sign, 309 digits before the point, then the point and six decimals: 317 characters.
  EXPECT_EQ(text.size(), 1 + 309 + 7u);
  EXPECT_EQ(text.substr(0, 8), "-1797693");
  EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

}  // namespace

namespace {

std::string reference(double value) {
  char text[kFixed6MaxChars];
  return std::string(text, std::to_chars(text, text + sizeof text, value,
                                         std::chars_format::fixed, 6)
                               .ptr);
}

// Values where formatting goes wrong: raw bit patterns, exact ties (odd
// multiples of 1/128 end in ...5 at the seventh decimal), near-ties,
// coordinates typed with 0 to 6 decimals, and the edges of the fast path.
double sample(std::mt19937_64& rng, uint64_t i) {
  switch (i % 6) {
    case 0: {
      const uint64_t bits = rng();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1: {  // bit patterns with exponents around the fast path's range
      // The mask keeps sign and fraction and clears the exponent, which is then set to between -80
      // and 49.
      const uint64_t bits =
          (rng() & 0x800fffffffffffffULL) |
          (static_cast<uint64_t>(1023 - 80 + rng() % 130) << 52);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 2:
      // The odd number stays below 2^51 and the divisors are powers of two, so nothing is rounded
      // here. 1/128 = 0.0078125 lies exactly between 0.007812 and 0.007813.
      return static_cast<double>(
                 static_cast<int64_t>(rng() % (1ULL << 50)) * 2 + 1) /
             (1 << (rng() % 8)) / (rng() % 2 ? 1 : -128);
    case 3: {
      const int64_t n =
          static_cast<int64_t>(rng() % 200000000000ULL) - 100000000000LL;
      // The half is exact, but dividing by 1e6 usually rounds to one side of the tie, and that
      // side must decide the last digit.
      return (static_cast<double>(n) + 0.5) / 1e6;
    }
    case 4: {
      static const double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
      const int places = static_cast<int>(rng() % 7);
      const int64_t n =
          static_cast<int64_t>(rng() % 200000000001ULL) - 100000000000LL;
      return static_cast<double>(n) / kScale[places];
    }
    default: {
      const double edge = std::ldexp(1.0, 43);
      // The doubles next to 2^43 are 1/1024 below and 1/512 above it.
      return std::nextafter(edge, rng() % 2 ? 0.0 : 1e300) *
                 (rng() % 2 ? 1 : -1) -
             static_cast<double>(rng() % 4);
    }
  }
}

// GRADBANDS_FIXED6_SAMPLES=100000000 runs the full comparison.
TEST(Fixed6, MatchesToCharsOnManyValues) {
  uint64_t count = 300000;
  if (const char* env = std::getenv("GRADBANDS_FIXED6_SAMPLES"))
    count = std::strtoull(env, nullptr, 10);
  std::mt19937_64 rng(6);
  char text[kFixed6MaxChars];
  uint64_t mismatches = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const double value = sample(rng, i);
    const std::string expected = reference(value);
    // The returned pointer marks the end of the text, so no terminator is needed.
    const std::string_view got(text, format_fixed6(text, value) - text);
    // Texts are compared, not values, so NaN can match too. Every mismatch is counted but only the
    // first ten are printed.
    if (got != expected && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << value << ": " << got
                    << " != " << expected;
  }
  EXPECT_EQ(mismatches, 0u) << "of " << count;
}

}  // namespace
