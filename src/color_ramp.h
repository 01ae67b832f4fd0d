// The colour ramp: one whole-number step per colour component, from the
// start colour toward the end colour, and the colour record ("lc10 N")
// written before each band.
//
// Packed colours are high * 65536 + middle * 256 + low. Components are
// neither clamped nor masked, so out-of-range colours carry into the
// neighbouring bits exactly as the host has always seen them.
#pragma once

#include <cstdint>
#include <string>

struct ColorRamp {
  int32_t start_high = 0, start_middle = 0, start_low = 0;
  // Always whole numbers: the division is done in integers first.
  double step_high = 0, step_middle = 0, step_low = 0;
};

// `band_count` must be at least 1; one band has no steps and stays at the
// start colour.
ColorRamp prepare_ramp(int32_t start_color, int32_t end_color,
                       int32_t band_count);

// The packed colour of band `j` (0-based).
int32_t band_color(const ColorRamp& ramp, int32_t j);

// "lc10 -2147483648" is the longest colour record.
constexpr int kColorRecordMaxChars = 16;

// Writes "lc10 " and the packed colour, without a line end; returns the end.
char* write_color_record(char* out, int32_t color);

void append_color_record(std::string& out, int32_t color);
