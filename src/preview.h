// The preview: an SVG picture of what a run would write, so a gradient can
// be seen before it is applied. Every band in its colour, in output order,
// as a polygon or, for a large drawing, painted into one embedded image;
// the segments on top where they do not hide the bands; a legend at its
// own fixed size above the drawing; and, where the bands would be thinner
// than a few pixels, a magnified view of the first segment's bands beside
// it. What goes where is preview_layout's; this writes it as SVG.
//
// Packed colours are read in the Windows COLORREF order: the low byte is
// red, the middle byte green, the high byte blue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "block_writer.h"
#include "plan.h"
#include "records.h"

// Streams the SVG to `sink`. Returns the number of bands left out because a
// corner is not finite; the shape modes refuse them instead, naming a record
// of `lines`, the file's bytes without their byte order mark.
uint64_t write_preview(std::string_view lines,
                       const std::vector<Segment>& segments, const Plan& plan,
                       const BlockSink& sink);

// The fewest bytes write_preview writes for these segments.
uint64_t least_preview_size(const std::vector<Segment>& segments,
                            const Plan& plan);
