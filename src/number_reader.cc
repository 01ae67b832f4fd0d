#include "number_reader.h"

#include <cmath>

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

std::string lowercase_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
