// What the preview draws and where: the drawing's bounds, the transform
// from drawing units to the picture's pixels (800 on the drawing's longer
// side, y up as in the drawing), which bands are drawn and whether as
// polygons or one painted image, whether the segments' lines are drawn,
// the legend's rows, and the magnified view's place and zoom. The SVG
// writer only puts into text what this decides.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "band.h"
#include "plan.h"
#include "records.h"

// Above this many bands they are painted into an image: measured in
// headless Chromium, 20,000 polygons open in about a second and 100,000 in
// three.
inline constexpr uint64_t kRasterBands = 20000;

inline constexpr double kDrawingSize = 800;  // the longer side, pixels
inline constexpr double kMargin = 16;
inline constexpr double kInsetSize = 240;
inline constexpr double kFontSize = 12;
inline constexpr double kCharWidth = 7;  // about 0.6 em of a sans-serif font
inline constexpr double kSwatch = 14;
inline constexpr double kLegendHeight = 52;
inline constexpr uint32_t kGround = 0xc8ccd2;  // neutral: near-white bands show

// The bands a picture draws of one segment: every band up to this many;
// beyond, this many runs of neighbouring bands, each drawn in its first
// band's colour, far thinner than a pixel of any picture. The bands of
// n2147483647 would otherwise take hours to draw.
inline constexpr int64_t kMostBandsDrawn = 1024;

// Calls draw(corners, colour, bands in the run) for each drawn run of
// bands of `segment`, top first.
template <typename Draw>
void for_each_drawn_band(const Plan& plan, const Segment& segment,
                         const Draw& draw) {
  const int64_t n = plan.band_count;
  const int64_t drawn = std::min(n, kMostBandsDrawn);
  for (int64_t i = 0; i < drawn; ++i) {
    const auto first = static_cast<int32_t>(i * n / drawn);
    const auto last = static_cast<int32_t>((i + 1) * n / drawn - 1);
    BandCorners c = plan_band(plan, segment, first);
    if (last != first) {
      const BandCorners end = plan_band(plan, segment, last);
      c.b_bottom = end.b_bottom;
      c.a_bottom = end.a_bottom;
    }
    draw(c, plan_color(plan, first), static_cast<uint64_t>(last - first) + 1);
  }
}

// A segment's whole stack: band 0's top edge and the last band's bottom
// edge; nothing where a corner is not finite.
std::optional<BandCorners> whole_stack(const Plan& plan,
                                       const Segment& segment);

// Drawing units to the picture's pixels, y flipped.
struct Transform {
  double origin_x = 0, origin_y = 0;  // drawing units at the pixel origin
  double scale = 1;
  double left = 0, top = 0;  // where that origin is, in pixels
  Point operator()(Point p) const {
    return {left + (p.x - origin_x) * scale, top + (origin_y - p.y) * scale};
  }
};

// A row of the legend: a label, if any, a swatch and a note after it (the
// bands a stop lands on, or the number of a colour beyond #ffffff).
struct Swatch {
  std::string label, id;
  int32_t color;
  std::string note;
};

// A band the run writes in the shape modes, with its band's index.
struct ShapeBand {
  BandCorners corners;
  int32_t band;
};

struct Layout {
  uint64_t bands = 0, left_out = 0;
  // In the shape modes, every band the run writes, in its order; the
  // segments' own stacks are then not drawn.
  std::vector<ShapeBand> shape_bands;
  Transform drawing;
  double drawing_width = 1, drawing_height = 1;
  double width = 1, height = 1;
  bool raster = false;
  bool lines = true;  // the segments' lines drawn
  double stroke = 1;
  bool crisp = false;  // bands thinner than a few pixels: drawn unblended
  std::string title;   // the legend's first line
  std::vector<Swatch> swatches;
  // The magnified view, where bands are thinner than a few pixels: of the
  // first segment whose bands have area, a band at least a few pixels
  // thick in it.
  bool inset = false;
  Transform magnified;
  const Segment* magnified_segment = nullptr;
  std::string magnified_label;  // e.g. "first segment, ×24"
};

// A magnification as a reader takes it in: two figures, whole numbers
// grouped by thousands: "×2.5", "×24", "×2,000,000".
std::string factor_words(double factor);

// `lines` are the file's bytes without their byte order mark, for naming
// a record when the shape modes refuse one.
Layout lay_out(std::string_view lines, const std::vector<Segment>& segments,
               const Plan& plan);
