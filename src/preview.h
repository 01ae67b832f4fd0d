// The preview: an SVG picture of what a run would write, so a gradient can
// be seen before it is applied. Every band is a polygon filled with its
// colour, in output order, with the original segments drawn on top, y
// pointing up as in the drawing, and a small legend.
//
// Packed colours are read in the Windows COLORREF order: the low byte is
// red, the middle byte green, the high byte blue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "band.h"
#include "color_ramp.h"
#include "exchange_file.h"
#include "settings.h"

// "#rrggbb" of a packed colour; bytes above the third are ignored.
std::string svg_color(int32_t packed);

// Streams the SVG to `sink`. Returns the number of bands left out because a
// corner is not finite.
uint64_t write_preview(const std::vector<Segment>& segments,
                       const Settings& settings, const ColorRamp& ramp,
                       double band_height, const BlockSink& sink);
