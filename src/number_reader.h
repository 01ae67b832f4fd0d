// The one decimal number reader of the program, for settings and line
// records alike: leading white space of the "C" locale, an optional sign,
// the longest number the text starts with; the rest is left for the caller.
// Like std::from_chars, it reports by status rather than by exception.
// Also the "C" locale's character rules the readers share.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// Space, tab, LF, VT, FF and CR: the program never changes the locale.
// Like the other character rules below, it holds in any locale.
bool is_c_space(char c);

// 0 to 9.
bool is_digit(char c);

// a to z and A to Z.
bool is_ascii_letter(char c);

// 0 to 9, a to f and A to F.
bool is_hex_digit(char c);

// `text` with every ASCII letter A to Z lowered; all other bytes as they
// are.
std::string lowercase_ascii(std::string text);

// A whole number in base 10 within the 32-bit signed range. `ec` is
// std::errc::invalid_argument when no digit follows the white space and
// one optional "+" or "-", std::errc::result_out_of_range outside the
// range; `ptr` is where the number ends.
std::from_chars_result read_int32(std::string_view text, int32_t& value);

// A finite double: decimal with optional point and exponent, or
// hexadecimal ("0x1p4"). `ec` is std::errc::invalid_argument when there is
// no number, "nan" included, and std::errc::result_out_of_range when the
// value overflows or underflows to zero, "inf" and "infinity" included (any
// case, either sign).
std::from_chars_result read_double(std::string_view text, double& value);
