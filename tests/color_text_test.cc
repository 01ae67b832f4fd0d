/*
 * Checks colour reading and printing in both directions, with a name table of its own so that an
 * error in the program's table shows. Text goes in as a name, a # form or a decimal number and
 * comes out as an int32_t with red in the low byte; packed integers then go back to # text. The
 * two table tests need each other: one looks up every name listed here, the other looks for every
 * program name in this list. On a refusal only the false result is checked, not the colour
 * argument.
 */
#include "color_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The named colours of CSS Color Module Level 4 as published, in red,
// green and blue (the table of the Debian package node-color-name).
const struct {
  // Lower-case ASCII letters only, because the first test makes capitals by arithmetic on each
  // character.
  const char* name;
  int red, green, blue;
} kPublished[] = {
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"grey", 128, 128, 128},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"rebeccapurple", 102, 51, 153},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// Builds the expected value apart from the program's own packing. Nothing is masked, so each part
// must be 0 to 255 or it would spill into the next byte. Orange, 255 165 0, gives 255 + 165 * 256
// = 42495.
int32_t packed(int red, int green, int blue) {
  return red | (green << 8) | (blue << 16);
}

TEST(ColorNames, EveryPublishedNameInAnyCase) {
  // Stops if a row was lost: the loop below would just check fewer names and still pass.
  ASSERT_EQ(std::size(kPublished), 148u);
  for (const auto& c : kPublished) {
    std::string upper = c.name, mixed = c.name;
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    mixed[0] = upper[0];
    for (const std::string& text : {std::string(c.name), upper, mixed}) {
      // No packed colour is -1, so a reader that returned true without storing anything would fail
      // the comparison.
      int32_t color = -1;
      ASSERT_TRUE(read_named_color(text, color)) << text;
      EXPECT_EQ(color, packed(c.red, c.green, c.blue)) << text;
    }
  }
}

// And no other: the program's table is the published one.
TEST(ColorNames, NoOtherName) {
  std::set<std::string> published;
  for (const auto& c : kPublished) published.insert(c.name);
  for (int i = 0; i < kColorNameCount; ++i) {
    uint32_t rgb = 0;
    // A set holds a name at most once, so the count is 1 when it is listed and 0 when it is not.
    // rgb is only there for the call; the test above compares the colours, through
    // read_named_color.
    EXPECT_EQ(published.count(std::string(color_name_at(i, rgb))), 1u) << i;
  }
  int32_t color = 0;
  // Near misses: spaces and a newline are not trimmed, a longer word is not matched by its
  // beginning ("reds"), and CSS keywords outside the list of named colours are refused.
  for (const char* text : {"", "re d", "red ", "reds", "grey50", "transparent",
                           "currentcolor", "darkgrey\n"})
    EXPECT_FALSE(read_named_color(text, color)) << text;
}

// In the tie, "zzz" shares no letter with "red" or "tan", so three replacements reach either of
// them, and "red" sorts first.
TEST(ColorNames, NearestName) {
  const struct {
    const char* text;
    const char* nearest;
  } cases[] = {
      {"bleu", "blue"},
      {"gren", "green"},
      {"steel blue", "steelblue"},
      {"rebbecapurple", "rebeccapurple"},
      {"Turqoise", "turquoise"},
      {"lightgrey1", "lightgrey"},
      {"zzz", "red"},  // ties go to the first in alphabetical order
  };
  for (const auto& c : cases)
    EXPECT_EQ(nearest_color_name(c.text), c.nearest) << c.text;
}

TEST(ColorText, HexForms) {
  const struct {
    const char* text;
    // The hex digits here run blue, green, red, opposite to the text. A short form has each digit
    // doubled first: "#F80" is FF 88 00, which packs to 0x0088FF.
    int32_t color;
  } cases[] = {
      {"#ff0000", 255},      {"#f00", 255},         {"#F80", 0x0088FF},
      {"#abc", 0xCCBBAA},    {"#123456", 0x563412}, {"#000", 0},
      {"#FFFFFF", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    int32_t color = -1;
    ASSERT_TRUE(read_named_color(c.text, color)) << c.text;
    EXPECT_EQ(color, c.color) << c.text;
  }
  int32_t color = 0;
  // The first four have 0, 2, 4 and 7 digits where 3 or 6 are needed. "#gg0", "#ff 000" and "#+f0"
  // have the right length but hold a character that is no hex digit; the plus sign matters because
  // general number parsers may accept one.
  for (const char* text :
       {"#", "#ff", "#ff00", "#ff00000", "#gg0", "#ff 000", "#+f0", "##f00"})
    EXPECT_FALSE(read_named_color(text, color)) << text;
}

TEST(ColorText, ReadColorTakesNumbersWhole) {
  int32_t color = 0;
  // A decimal number is already packed, so its bytes are not swapped: 16711680 is 0xFF0000, which
  // is blue, while the text "#ff0000" is red.
  EXPECT_TRUE(read_color("16711680", color));
  EXPECT_EQ(color, 16711680);
  EXPECT_TRUE(read_color("Navy", color));
  EXPECT_EQ(color, 0x800000);
  // A valid beginning is not enough: "12abc" must not be read as 12, nor "0x10" as 0.
  for (const char* text : {"12abc", "", "0x10", "1 "})
    EXPECT_FALSE(read_color(text, color)) << text;
  // The advice follows the kind of text refused: a word gets the nearest name, a # text the two
  // hex forms, and a number with letters after it the rule for numbers.
  EXPECT_THAT(not_a_color("bleu"),
              testing::HasSubstr("not a colour name; the nearest is \"blue\""));
  EXPECT_THAT(not_a_color("#ff"), testing::HasSubstr("#rgb or #rrggbb"));
  EXPECT_THAT(not_a_color("12abc"), testing::HasSubstr("whole decimal number"));
}

TEST(ColorText, PackedIsLowByteRed) {
  const struct {
    int32_t packed;
    const char* color;
  } cases[] = {
      {0x0000FF, "#ff0000"}, {0x00FF00, "#00ff00"},  {0xFF0000, "#0000ff"},
      {5658198, "#565656"},  {0x123456, "#563412"},  {-1, "#ffffff"},
      {16777216, "#000000"}, {INT32_MIN, "#000000"},
  };
  for (const auto& c : cases) {
    // 0x123456 is the row that shows the byte order: its low byte 0x56 is printed first. 5658198
    // is 0x565656 and reads the same both ways.
    EXPECT_EQ(hex_color(c.packed), c.color) << c.packed;
    // The round trip keeps the low 24 bits and drops the top byte: -1 comes back as 16777215, and
    // 16777216 and INT32_MIN as 0. Without the mask these rows would fail.
    EXPECT_EQ(packed_of_rgb(rgb_of_packed(c.packed)), c.packed & 0xFFFFFF);
  }
  EXPECT_EQ(color_words(255), "255 (#ff0000)");
}

}  // namespace
