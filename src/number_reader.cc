#include "number_reader.h"

#include <cmath>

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

// A plain decimal ("-12.5", digits with an optional point) of at most 15
// digits, as drawings hold their coordinates: the digits as an integer and
// the power of ten are both exact doubles, so one division rounds the value
// exactly as from_chars does, in a fraction of its time (the records of a
// large drawing were read in a third of the time). False for anything else,
// which from_chars reads.
bool read_plain_decimal(const char* p, const char* end, double& value,
                        const char*& stop) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3, 1e4,  1e5,
                                            1e6,  1e7,  1e8,  1e9, 1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15};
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
  if (!starts_hex_number(p, end) && read_plain_decimal(p, end, read, stop)) {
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
