// The preview: an SVG picture of what a run would write, so a gradient can
// be seen before it is applied, and a one-line summary of the run. The
// picture is in its own pixels, 800 on the drawing's longer side, y up as
// in the drawing: every band in its colour, in output order, as a polygon
// or, for a large drawing, painted into one embedded image; the segments
// on top where they do not hide the bands; a legend at its own fixed size
// above the drawing; and, where the bands would be thinner than a few
// pixels, a magnified view of the first segment's bands beside it.
//
// Packed colours are read in the Windows COLORREF order: the low byte is
// red, the middle byte green, the high byte blue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block_writer.h"
#include "plan.h"
#include "records.h"

// Above this many bands they are painted into an image: measured in
// headless Chromium, 20,000 polygons open in about a second and 100,000 in
// three.
inline constexpr uint64_t kRasterBands = 20000;

// "#rrggbb" of a packed colour; bytes above the third are ignored.
std::string svg_color(int32_t packed);

// Streams the SVG to `sink`. Returns the number of bands left out because a
// corner is not finite.
uint64_t write_preview(const std::vector<Segment>& segments, const Plan& plan,
                       const BlockSink& sink);

// The fewest bytes write_preview writes for these segments.
uint64_t least_preview_size(const std::vector<Segment>& segments,
                            const Plan& plan);

// What the run would do, in one line without line end, e.g. "3 line
// records -> 8 bands each, each band 15 units high, 120 in all, colours
// 255 (#ff0000) to 16515075 (#0300fc), steps blend, hanging down; 2 other
// lines dropped; picture in try.svg". `picture` names the file written.
std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture);
