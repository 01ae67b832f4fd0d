// Line record parsing and band record formatting.
#include "band.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "fixed6.h"
#include "message.h"

namespace {

// The "C" locale's classes: the program never changes the locale.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)); }
bool is_hex_digit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c));
}

// "0x" counts as a hexadecimal prefix only when a hex digit follows it,
// directly or after the point; otherwise "0x5" style texts read as 0.
bool starts_hex_number(const char* p, const char* end) {
  if (end - p < 3 || p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return false;
  if (is_hex_digit(p[2])) return true;
  return p[2] == '.' && end - p >= 4 && is_hex_digit(p[3]);
}

std::string shown(std::string_view text) { return quoted_text(text, 80); }

}  // namespace

double parse_decimal_double(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && is_space(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars would take a second '-' as the sign.
  if (p == end || *p == '-' || *p == '+')
    throw std::invalid_argument("not a number");
  double value = 0;
  std::from_chars_result result{};
  if (starts_hex_number(p, end))
    result = std::from_chars(p + 2, end, value, std::chars_format::hex);
  else
    result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range)
    throw std::out_of_range("out of the range of a double");
  if (result.ec != std::errc()) throw std::invalid_argument("not a number");
  return negative ? -value : value;
}

Segment parse_line_record(std::string_view line) {
  const char* p = line.data() + (line.empty() ? 0 : 1);
  const char* end = line.data() + line.size();
  double values[4];
  for (int field = 1; field <= 4; ++field) {
    // A space at the very end starts no field, so p == end means missing.
    if (p >= end)
      throw std::invalid_argument("it has " + std::to_string(field - 1) +
                                  " of the 4 coordinates");
    const char* space = static_cast<const char*>(std::memchr(p, ' ', end - p));
    const char* field_end = space ? space : end;
    const std::string_view text(p, field_end - p);
    try {
      values[field - 1] = parse_decimal_double(text);
    } catch (const std::out_of_range&) {
      throw std::invalid_argument("field " + std::to_string(field) + " " +
                                  shown(text) + " is out of range");
    } catch (const std::invalid_argument&) {
      throw std::invalid_argument("field " + std::to_string(field) + " " +
                                  shown(text) + " is not a number");
    }
    p = space ? space + 1 : end;
  }
  return {values[0], values[1], values[2], values[3]};
}

namespace {

void set_number(BandTexts::Number& number, double value) {
  number.value = value;
  number.valid = true;
  number.size = format_fixed6(number.text, value) - number.text;
}

// Bit for bit: -0 and 0 differ in text, and a NaN equals itself here.
bool same_bits(double a, double b) {
  uint64_t a_bits, b_bits;
  std::memcpy(&a_bits, &a, sizeof a);
  std::memcpy(&b_bits, &b, sizeof b);
  return a_bits == b_bits;
}

// The top y text, taken from the previous bottom when the value is the same.
char* write_top(char* out, const BandTexts::Number& previous_bottom,
                double value) {
  if (previous_bottom.valid && same_bits(previous_bottom.value, value))
    return copy_text(out, previous_bottom.view());
  return format_fixed6(out, value);
}

}  // namespace

void start_band_texts(BandTexts& texts, const Segment& segment) {
  set_number(texts.axt, segment.ax);
  set_number(texts.bxt, segment.bx);
  texts.ayy.valid = texts.byy.valid = false;
}

char* write_band(char* out, BandTexts& texts, const Segment& segment,
                 double offset, double band_height) {
  const BandCorners c = band_corners(segment, offset, band_height);
  out = copy_text(out, "sl ");
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  out = write_top(out, texts.ayy, c.ayt);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  out = write_top(out, texts.byy, c.byt);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  set_number(texts.byy, c.byy);
  out = copy_text(out, texts.byy.view());
  *out++ = ' ';
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  set_number(texts.ayy, c.ayy);
  return copy_text(out, texts.ayy.view());
}

std::string line_to_band(const std::string& line, double offset,
                         double band_height) {
  const Segment segment = parse_line_record(line);
  BandTexts texts;
  start_band_texts(texts, segment);
  std::string out(band_record_capacity(texts.axt.size, texts.bxt.size), '\0');
  out.resize(write_band(out.data(), texts, segment, offset, band_height) -
             out.data());
  return out;
}
