// The formatter behind every coordinate the program writes.
//
// std::to_chars(fixed, 6) is exact but was measured at about 9 times the cost
// of writing the output for a whole run, so values below 2^43 are formatted
// here with exact integer arithmetic on the double's binary value: the
// result is round-half-even of mantissa * 2^exponent * 10^6, as to_chars
// rounds. Larger and non-finite values go to to_chars. A test compares both
// on random bit patterns and coordinates.
#include "fixed6.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// mantissa * 10^6 in two 64-bit words: below 2^73 for a 53-bit mantissa.
struct Wide {
  uint64_t high, low;
};

Wide times_million(uint64_t mantissa) {
  const uint64_t low_part = (mantissa & 0xffffffff) * 1000000;  // < 2^52
  const uint64_t high_part = (mantissa >> 32) * 1000000;        // < 2^41
  const uint64_t low = low_part + (high_part << 32);
  return {(high_part >> 32) + (low < low_part), low};
}

uint64_t low_mask(int bits) { return (uint64_t{1} << bits) - 1; }

// `scaled` / 2^shift rounded half to even, for shift in 1 .. 127, when the
// quotient fits 64 bits.
uint64_t shift_right_rounded(Wide scaled, int shift) {
  uint64_t quotient;
  bool above_half, at_half;
  if (shift < 64) {
    quotient = (scaled.low >> shift) | (scaled.high << (64 - shift));
    const uint64_t rest = scaled.low & low_mask(shift);
    const uint64_t half = uint64_t{1} << (shift - 1);
    above_half = rest > half;
    at_half = rest == half;
  } else {
    quotient = scaled.high >> (shift - 64);
    const uint64_t rest_high = scaled.high & low_mask(shift - 64);
    const Wide half = shift == 64 ? Wide{0, uint64_t{1} << 63}
                                  : Wide{uint64_t{1} << (shift - 65), 0};
    above_half = rest_high > half.high ||
                 (rest_high == half.high && scaled.low > half.low);
    at_half = rest_high == half.high && scaled.low == half.low;
  }
  return quotient + (above_half || (at_half && (quotient & 1)));
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

char* write_pair(char* out, uint32_t pair) {
  std::memcpy(out, kDigitPairs + size_t{2} * pair, 2);
  return out + 2;
}

int decimal_digits(uint64_t value) {
  int digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  return digits + (value >= 10) + (value >= 100) + (value >= 1000);
}

// Decimal digits of `value`, no leading zeros (a lone "0" for zero),
// written back to front in place.
char* write_integer(char* out, uint64_t value) {
  char* const end = out + decimal_digits(value);
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10)
    std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
  else
    p[-1] = static_cast<char>('0' + value);
  return end;
}

}  // namespace

char* format_fixed6(char* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = bits >> 63;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // |value| < 2^43 (about 8.8e12) keeps value * 10^6 below 2^63.
  if (biased_exponent >= 1023 + 43)
    return std::to_chars(out, out + kFixed6MaxChars, value,
                         std::chars_format::fixed, 6)
        .ptr;

  // |value| = mantissa * 2^exponent exactly, and exponent < -9 here.
  const uint64_t mantissa =
      biased_exponent ? fraction | (uint64_t{1} << 52) : fraction;
  const int shift = 1075 - (biased_exponent ? biased_exponent : 1);
  uint64_t millionths = 0;  // for shift >= 75: below half a millionth
  if (shift < 75)
    millionths = shift_right_rounded(times_million(mantissa), shift);

  if (negative) *out++ = '-';
  out = write_integer(out, millionths / 1000000);
  *out++ = '.';
  const auto decimals = static_cast<uint32_t>(millionths % 1000000);
  out = write_pair(out, decimals / 10000);
  out = write_pair(out, decimals / 100 % 100);
  return write_pair(out, decimals % 100);
}

void append_fixed6(std::string& out, double value) {
  char text[kFixed6MaxChars];
  out.append(text, format_fixed6(text, value));
}
