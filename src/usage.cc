// The usage text, with the defaults and the exchange file's name filled in
// from where they are defined.
#include "usage.h"

#include <cstdint>
#include <cstdio>

#include "color_text.h"
#include "exchange_file.h"
#include "settings.h"

// Builds the whole text afresh on each call as one chain of + and hands it back; printing is left
// to the caller. Only the exchange file's name and the defaults of s, e, n and h are read from
// constants, so those follow a change by themselves. The other facts are plain literals and must
// be edited by hand along with the behaviour they describe: the 2 to 16 colour stops, the 270
// degree angle, the default blend and ease, the exit statuses. The examples are literals too: n5
// h100 gives 100 / 5 = 20 units a band, and s#ff0000 equals s255 because 0 * 65536 + 0 * 256 + 255
// = 255.
std::string usage_text() {
  // The std::string is what lets the chain below compile: + groups from the left, so its first
  // step joins a literal to this string, and every later operand is then appended to a
  // std::string. Two bare literals cannot be added with +; neighbouring ones with no + between
  // them are merged before that, so a + put between the first two pieces would break the build.
  // The line breaks in the text are fixed and nothing rewraps it, so a longer name here, or longer
  // words for a default colour, widens the lines it stands in; check those against the console
  // width after such a change.
  const std::string file = kExchangeFileName;
  // The first screen, 24 lines, fits a console window of 25 rows: the
  // usage, the settings and the options most runs need.
  return "usage: gradbands [sN] [eN] [nN] [hN] [options]\n"
         "Rewrites " +
         file +
         " in the current directory: every line record (a line\n"
         "starting with a space: \" ax ay bx by\") becomes a stack of bands "
         "below the\n"
         "segment, coloured from the start toward the end colour. Every "
         "other line\n"
         "is dropped.\n"
         "\n"
         "  sN  start colour, default " +
         color_words(kDefaultStartColor) +
         "\n"
         "  eN  end colour, default " +
         color_words(kDefaultEndColor) +
         "\n"
         "  nN  number of bands, at least 1, default " +
         std::to_string(kDefaultBandCount) +
         "\n"
         "  hN  total height of the bands, default " +
         std::to_string(kDefaultTotalHeight) +
         " (negative: upward)\n"
         "  --preview FILE.svg  draw the result in FILE.svg and say what a "
         "run would do,\n"
         "               leaving " +
         file +
         " alone: try new settings this way\n"
         "  --show       open the preview in the system's viewer once it is "
         "written\n"
         "  --help       this text; --version the version\n"
         "\n"
         "  gradbands n5 h100                  5 bands of 20 units\n"
         "  gradbands s#ff0000 e#0000ff n10    red to blue in 10 bands\n"
         "  gradbands --preview try.svg n8     write try.svg, leave " +
         file +
         " alone\n"
         "\n"
         "Exit status: 0 done (also for --help, --version and a preview); "
         "1 " +
         file +
         "\n"
         "missing, malformed or not replaceable (it is left unchanged), or "
         "the preview\n"
         "file cannot be written; 2 bad command line (nothing is "
         "touched).\n"
         "\n"
         "Settings are a letter, either case, followed directly by a whole "
         "number:\n"
         "n10, H500 (\"h12.5\" is read as h12). Colours are decimal, packed "
         "as\n"
         "blue * 65536 + green * 256 + red: the low byte is red, the middle "
         "byte green,\n"
         "the high byte blue; or #rrggbb, #rgb or a CSS colour name as on "
         "screen:\n"
         "s#ff0000, s#f00 and sred are red, the same as s255.\n"
         "Arguments that do not start with - or / and are no setting are "
         "ignored.\n"
         "\n"
         "Gradient options:\n"
         "  --perpendicular  bands across each segment, as thick as they are "
         "high,\n"
         "               instead of hanging straight down\n"
         "  --blend=B    steps (the default): one whole-number step per "
         "component and\n"
         "               band, which stops short of the end colour, or "
         "stays flat, when\n"
         "               the bands outnumber the steps; rgb (each "
         "component, ends exact)\n"
         "               or oklab (perceptual, ends exact)\n"
         "  --colors=C1,C2,...  2 to 16 colour stops spread evenly over the "
         "bands, or\n"
         "               at a position in percent (C2@30), blended by --blend "
         "(rgb\n"
         "               unless given); instead of s and e\n"
         "  --ease=E     linear (the default), in, out or in-out: how the "
         "colour moves\n"
         "               from one stop to the next\n"
         "  --mirror     out to the end colour and back again\n"
         "  --reverse    the colours in reverse order\n"
         "  gradbands n10 --colors=#ff0000,#ffff00,#0000ff --blend=oklab\n"
         "               red to yellow to blue, perceptually\n"
         "\n"
         "Shape options: the segments are joined into paths where their "
         "ends meet\n"
         "  --side=S     bands across each path on one side: left or right "
         "of its\n"
         "               direction, inside or outside a closed outline; "
         "corners mitred\n"
         "  --fill       each closed outline filled with n bands across it, "
         "outlines\n"
         "               inside it left out as holes; h then sets only the "
         "other\n"
         "               paths' bands\n"
         "  --angle=DEG  the way --fill's bands step, in degrees "
         "counter-clockwise\n"
         "               from +x (default 270: from the top down)\n"
         "  gradbands --fill --angle=300 --blend=oklab n12\n"
         "  gradbands --side=inside n8 h40\n"
         "\n"
         "Every option may also be written -name or /name, in any letter "
         "case, with\n"
         "its value after \"=\" or \":\": /preview:try.svg, -BLEND=rgb, "
         "/colors:0,255;\n"
         "--preview=FILE.svg and /preview FILE.svg work too. -h, -?, /? and "
         "? are\n"
         "--help. These spellings work on every system. An argument that "
         "starts with\n"
         "- or / and a letter but is no option is a bad command line.\n";
}
