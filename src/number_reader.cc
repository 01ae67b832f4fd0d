#include "number_reader.h"

#include <cmath>
#include <cstddef>
#include <cstring>

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

namespace {

const char* skip_space(const char* p, const char* end) {
  while (p != end && is_c_space(*p)) ++p;
  return p;
}

// "0x" counts as a hexadecimal prefix only when a hex digit follows it,
// directly or after the point; otherwise "0x5" style texts read as 0.
bool starts_hex_number(const char* p, const char* end) {
  if (end - p < 3 || p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return false;
  if (is_hex_digit(p[2])) return true;
  return p[2] == '.' && end - p >= 4 && is_hex_digit(p[3]);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3, 1e4,  1e5,
                                   1e6,  1e7,  1e8,  1e9, 1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15};

// A plain decimal ("-12.5", digits with an optional point) of at most 15
// digits, as drawings hold their coordinates: the digits as an integer and
// the power of ten are both exact doubles, so one division rounds the value
// exactly as from_chars does, in a fraction of its time (the records of a
// large drawing were read in a third of the time). False for anything else,
// which from_chars reads.
bool read_plain_decimal(const char* p, const char* end, double& value,
                        const char*& stop) {
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  for (; p != end && is_digit(*p); ++p, ++count)
    digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  if (p != end && *p == '.')
    for (++p; p != end && is_digit(*p); ++p, ++count, ++decimals)
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  if (count == 0 || count > 15) return false;
  if (p != end && (*p == 'e' || *p == 'E')) return false;
  value = static_cast<double>(digits) / kPowersOfTen[decimals];
  stop = p;
  return true;
}

// The short plain decimals below take eight bytes at a time: a digit loop
// of random length mispredicts its exit on nearly every number.
constexpr uint64_t kEachByte = 0x0101010101010101;

// Eight (and below, four) bytes, the first in the lowest byte, whatever
// the machine's order.
uint64_t load8(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap64(bytes);
#endif
  return bytes;
}

uint64_t load4(const char* p) {
  uint32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap32(bytes);
#endif
  return bytes;
}

// The count of leading digits in `bytes` (8 when all are digits), and in
// `values` every byte less '0', so digit bytes hold 0 to 9. Bytes are
// tested one by one without carries between them: x ^ '0' is 0 to 9
// exactly for digits, and adding 0x76 to its low seven bits sets bit 7 for
// 10 and above.
int leading_digits(uint64_t bytes, uint64_t& values) {
  values = bytes ^ (kEachByte * '0');
  const uint64_t not_digit =
      (((values & (kEachByte * 0x7F)) + kEachByte * 0x76) | values) &
      (kEachByte * 0x80);
  return not_digit == 0 ? 8 : __builtin_ctzll(not_digit) / 8;
}

// The first `count` (0 to 7) digit values of `values` as an integer: the
// rest are shifted out, leaving leading zeros, then pairs, quads and the
// octet are combined by multiplies.
uint64_t digits_value(uint64_t values, int count) {
  values = (values << (8 * (7 - count))) << 8;
  values = values * 10 + (values >> 8);
  values = ((values & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
            ((values >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
           32;
  return values;
}

// The 16 bytes from `p` as two words, bytes at or past `end` zero (a zero
// byte ends a number as the end does). Nothing past `end` is read: a short
// tail is put together from overlapping loads inside it, in registers, as
// a copy to memory and a load across its two stores would stall.
void load16(const char* p, const char* end, uint64_t& low, uint64_t& high) {
  const std::ptrdiff_t size = end - p;
  if (size >= 8) {
    low = load8(p);
    // From 8 to 15 bytes: the last 8 shifted down over those already read.
    // Two shifts, as one of 64 bits would be undefined.
    const bool all = size >= 16;
    const int drop = all ? 0 : static_cast<int>(16 - size);
    high = load8(all ? p + 8 : end - 8) >> (4 * drop) >> (4 * drop);
    return;
  }
  high = 0;
  if (size >= 4) {
    low = load4(p) | load4(end - 4) << (8 * (size - 4));
  } else if (size > 0) {
    low = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
          static_cast<uint64_t>(static_cast<unsigned char>(p[size / 2]))
              << (8 * (size / 2)) |
          static_cast<uint64_t>(static_cast<unsigned char>(p[size - 1]))
              << (8 * (size - 1));
  } else {
    low = 0;
  }
}

// read_plain_decimal for the common case, at most 7 digits before and 7
// after the point, taken from the 16 bytes at `p`. False when the number is
// not of that shape; read_plain_decimal then decides.
bool read_short_decimal(const char* p, const char* end, double& value,
                        const char*& stop) {
  uint64_t low = 0, high = 0;
  load16(p, end, low, high);
  uint64_t values = 0;
  const int whole = leading_digits(low, values);
  if (whole == 8) return false;
  uint64_t digits = digits_value(values, whole);
  // The byte after the whole part, then the 8 after that.
  const uint64_t after = (low >> (8 * whole)) >> 8 | high << (8 * (7 - whole));
  int decimals = 0, length = whole;
  unsigned next = static_cast<unsigned>(low >> (8 * whole)) & 0xFF;
  if (next == '.') {
    decimals = leading_digits(after, values);
    if (decimals == 8) return false;
    static constexpr uint64_t kScale[] = {1,     10,     100,     1000,
                                          10000, 100000, 1000000, 10000000};
    digits = digits * kScale[decimals] + digits_value(values, decimals);
    length = whole + 1 + decimals;
    next = static_cast<unsigned>(after >> (8 * decimals)) & 0xFF;
  }
  if (whole + decimals == 0) return false;
  if (next == 'e' || next == 'E') return false;
  value = static_cast<double>(digits) / kPowersOfTen[decimals];
  stop = p + length;
  return true;
}

}  // namespace

std::from_chars_result read_int32(std::string_view text, int32_t& value) {
  const char* end = text.data() + text.size();
  const char* p = skip_space(text.data(), end);
  // from_chars takes a '-' itself but no '+', and must not see a second sign.
  const char* number = p;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  if (p == end || !is_digit(*p))
    return {text.data(), std::errc::invalid_argument};
  if (*number == '+') number = p;
  return std::from_chars(number, end, value, 10);
}

std::from_chars_result read_double(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const char* p = skip_space(text.data(), end);
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars would take a second '-' as the sign.
  if (p == end || *p == '-' || *p == '+')
    return {text.data(), std::errc::invalid_argument};
  double read = 0;
  const char* stop = nullptr;
  if (!starts_hex_number(p, end) && (read_short_decimal(p, end, read, stop) ||
                                     read_plain_decimal(p, end, read, stop))) {
    value = negative ? -read : read;
    return {stop, std::errc()};
  }
  const std::from_chars_result result =
      starts_hex_number(p, end)
          ? std::from_chars(p + 2, end, read, std::chars_format::hex)
          : std::from_chars(p, end, read, std::chars_format::general);
  if (result.ec != std::errc()) return result;
  // "nan" and "inf" are C's words, not numbers a drawing can hold.
  if (std::isnan(read)) return {text.data(), std::errc::invalid_argument};
  if (std::isinf(read)) return {result.ptr, std::errc::result_out_of_range};
  value = negative ? -read : read;
  return result;
}
