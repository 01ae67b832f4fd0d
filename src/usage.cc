// The usage text, with the defaults and the exchange file's name filled in
// from where they are defined.
#include "usage.h"

#include <cstdint>
#include <cstdio>

#include "color_text.h"
#include "exchange_file.h"
#include "settings.h"

std::string usage_text() {
  const std::string file = kExchangeFileName;
  return "usage: gradbands [sN] [eN] [nN] [hN]\n"
         "       gradbands --preview FILE.svg [sN] [eN] [nN] [hN]\n"
         "\n"
         "Rewrites " +
         file +
         " in the current directory: every line record\n"
         "(a line starting with a space: \" ax ay bx by\") becomes a stack of\n"
         "bands below the segment, coloured from the start toward the end "
         "colour.\n"
         "Every other line is dropped.\n"
         "\n"
         "Settings (a letter, either case, followed directly by a whole "
         "number):\n"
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
         "Colours are decimal, packed as blue * 65536 + green * 256 + red: the "
         "low\n"
         "byte is red, the middle byte green, the high byte blue; or #rrggbb "
         "as on\n"
         "screen: s#ff0000 is red, the same as s255.\n"
         "\n"
         "Examples:\n"
         "  gradbands n5 h100             5 bands of 20 units\n"
         "  gradbands s255 e16711680 n10  red to blue in 10 bands\n"
         "  gradbands n10 --colors=#ff0000,#ffff00,#0000ff --blend=oklab\n"
         "                                red to yellow to blue, "
         "perceptually\n"
         "  gradbands --preview p.svg n8  write p.svg, leave " +
         file +
         " alone\n"
         "\n"
         "Options:\n"
         "  --preview FILE  check " +
         file +
         ", draw the result as an SVG picture\n"
         "                  in FILE and print what a run would do, instead of\n"
         "                  rewriting " +
         file +
         ": try new settings this way\n"
         "  --show          open the preview in the system's viewer once it "
         "is written\n"
         "  --perpendicular bands across each segment, as thick as they are "
         "high,\n"
         "                  instead of hanging straight down\n"
         "  --blend=B       steps (the default: whole-number steps that may "
         "stop short\n"
         "                  of the end colour), rgb (each component, ends "
         "exact) or\n"
         "                  oklab (perceptual, ends exact)\n"
         "  --colors=C1,C2,...  2 to 16 colour stops spread evenly over the "
         "bands,\n"
         "                  blended by --blend (rgb unless given); instead "
         "of s and e\n"
         "  --help          show this text (also /?, -?, -h, /help, -help)\n"
         "  --version       show the version (also /version, -version)\n"
         "On Windows the options may also be written /preview, -preview, and "
         "so on.\n"
         "\n"
         "Exit status: 0 done (also for --help, --version and a preview);\n"
         "1 " +
         file +
         " missing, malformed or not replaceable (it is left\n"
         "unchanged); 2 bad command line.\n";
}
