// Coordinates as the host reads them: "%f", six decimals, correctly rounded,
// "-" kept on negative values that round to zero, every integer digit
// written, no exponent.
#pragma once

#include <string>

// Longest text: "-" + 309 integer digits + "." + 6 decimals.
constexpr int kFixed6MaxChars = 320;

// Writes `value` at `out` (room for kFixed6MaxChars) and returns the end.
char* format_fixed6(char* out, double value);

void append_fixed6(std::string& out, double value);
