// Colour arithmetic with the host's historical x86 semantics: truncating
// integer division, double products, out-of-range conversions giving
// INT32_MIN and 32-bit sums wrapping, all without undefined behaviour.
#include "color_ramp.h"

#include <charconv>
#include <cstring>

namespace {

struct Components {
  int32_t high, middle, low;
};

Components split(int32_t c) {
  const int32_t high = c / 65536;
  const int32_t middle = (c - high * 65536) / 256;
  const int32_t low = c - high * 65536 - middle * 256;
  return {high, middle, low};
}

// Truncation toward zero as cvttsd2si does it: out of range gives INT32_MIN.
uint32_t truncate_to_int32_bits(double d) {
  if (d > -2147483649.0 && d < 2147483648.0)
    return static_cast<uint32_t>(static_cast<int32_t>(d));
  return 0x80000000u;
}

}  // namespace

ColorRamp prepare_ramp(int32_t start_color, int32_t end_color,
                       int32_t band_count) {
  const Components s = split(start_color);
  const Components e = split(end_color);
  ColorRamp ramp;
  ramp.start_high = s.high;
  ramp.start_middle = s.middle;
  ramp.start_low = s.low;
  if (band_count > 1) {
    const int32_t intervals = band_count - 1;
    // Whole steps, rounded toward zero.
    const int32_t step_high = (e.high - s.high) / intervals;
    const int32_t step_middle = (e.middle - s.middle) / intervals;
    const int32_t step_low = (e.low - s.low) / intervals;
    ramp.step_high = step_high;
    ramp.step_middle = step_middle;
    ramp.step_low = step_low;
  }
  return ramp;
}

int32_t band_color(const ColorRamp& ramp, int32_t j) {
  const double jd = j;
  const uint32_t sum =
      truncate_to_int32_bits((ramp.start_high + jd * ramp.step_high) * 256 *
                             256) +
      truncate_to_int32_bits((ramp.start_middle + jd * ramp.step_middle) *
                             256) +
      truncate_to_int32_bits(ramp.start_low + jd * ramp.step_low);
  return static_cast<int32_t>(sum);  // modulo 2^32, as the hardware adds
}

char* write_color_record(char* out, int32_t color) {
  // Record text, not a C string: no terminator.
  std::memcpy(out, "lc10 ", 5);  // NOLINT(bugprone-not-null-terminated-result)
  return std::to_chars(out + 5, out + kColorRecordMaxChars, color).ptr;
}

void append_color_record(std::string& out, int32_t color) {
  char text[kColorRecordMaxChars];
  out.append(text, write_color_record(text, color));
}
