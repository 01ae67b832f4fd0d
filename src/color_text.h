// Colours as people write them and as the program shows them. The exchange
// file packs a colour in the Windows COLORREF order, red in the low byte,
// green in the middle and blue in the high one; people write "#rrggbb",
// "#rgb" or a CSS colour name, red first. This is the one place that turns
// one order into the other, reads those texts and words a colour for a
// message or a picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 0xRRGGBB, red first as on screen, of a packed colour; bytes above the
// third are ignored.
uint32_t rgb_of_packed(int32_t packed);
// The packed colour of 0xRRGGBB.
int32_t packed_of_rgb(uint32_t rgb);

// "#rrggbb" of a packed colour, lower case; bytes above the third are
// ignored.
std::string hex_color(int32_t packed);

// "255 (#ff0000)": the decimal a setting takes and the colour it is;
// "16777216 (above #ffffff)" beyond the colours.
std::string color_words(int32_t packed);

// A colour given by its look rather than its number: "#rrggbb", "#rgb"
// ("#f00" is "#ff0000") or one of the 148 CSS colour names, in any letter
// case. False for any other text.
bool read_named_color(std::string_view text, int32_t& color);

// A colour as --colors takes it: a decimal packed colour, the whole text,
// or any form read_named_color reads.
bool read_color(std::string_view text, int32_t& color);

// Why `text` is not a colour, to follow it in a message: "is not of the
// form #rgb or #rrggbb", "is not a colour name; the nearest is \"blue\"".
std::string not_a_color(std::string_view text);

// The CSS colour name nearest to `text` in edits (a letter added, removed,
// changed, or two swapped), the first in alphabetical order on a tie.
std::string nearest_color_name(std::string_view text);

// The number of CSS colour names: the table holds every one.
inline constexpr int kColorNameCount = 148;

// The name and 0xRRGGBB of the `i`th colour name in alphabetical order: the
// whole table, for checking it against the published one.
std::string_view color_name_at(int i, uint32_t& rgb);
