// Bounds are found over every drawn band's corners, so that nothing the
// run writes falls outside the picture; the legend's width follows its
// text at a fixed size whatever the drawing.
#include "preview_layout.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "color_text.h"
#include "preview_summary.h"
#include "shape_output.h"

namespace {

constexpr double kThinBand = 3;  // pixels: thinner bands get the inset
// Beyond this many, the segments' lines would cover the bands.
constexpr size_t kMostSegmentLines = 2000;

struct Bounds {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x, max_x = -min_x, max_y = -min_x;
  void add(double x, double y) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  bool empty() const { return min_x > max_x; }
};

// A colour beyond #ffffff (or below #000000), which the steps take as
// given, has no swatch that shows it: the swatch shows what its low bytes
// make, so the note beside it says what the colour is.
std::string outside_note(int32_t color) {
  return color < 0 || color > 0xFFFFFF ? color_words(color) : "";
}

std::vector<Swatch> legend_swatches(const Plan& plan) {
  const Gradient& gradient = plan.gradient;
  const int32_t first = plan_color(plan, 0);
  const int32_t last = plan_color(plan, plan.band_count - 1);
  std::vector<Swatch> swatches = {
      {"first", "start-swatch", first, outside_note(first)},
      {"last", "last-swatch", last, outside_note(last)}};
  // Where the steps stop short: mirrored, that is the middle band.
  const int32_t far = plan_color(plan, gradient.ramp_bands - 1);
  if (gradient.blend == Blend::steps && plan.end_color != far)
    swatches.push_back({"end asked for", "end-swatch", plan.end_color,
                        outside_note(plan.end_color)});
  if (shows_stops(plan))
    for (size_t i = 0; i < gradient.stops.size(); ++i)
      swatches.push_back({i == 0 ? "stops on bands" : "",
                          "stop-swatch-" + std::to_string(i), gradient.stops[i],
                          stop_band_words(plan, i)});
  return swatches;
}

std::string legend_title(const Plan& plan, bool lines,
                         const std::vector<Segment>& segments) {
  std::string title = plural(plan.band_count, "band", "bands") +
                      (shape_mode(plan) ? ", " : " per segment, ") +
                      blend_words(plan) + ", " + direction_words(plan);
  if (!lines)
    title += "; the " + std::to_string(segments.size()) +
             " segments' lines are left out, they would hide the bands";
  // Else a drawing of vertical segments shows only their lines.
  const std::string vertical = vertical_words(segments, plan);
  if (!vertical.empty()) title += "; " + vertical;
  return title;
}

double swatches_width(const std::vector<Swatch>& swatches) {
  double width = 0;
  for (const Swatch& s : swatches)
    width +=
        kSwatch + 6 + kCharWidth * static_cast<double>(s.label.size()) +
        (s.label.empty() ? 0 : 10) +
        (s.note.empty() ? 0
                        : kCharWidth * static_cast<double>(s.note.size()) + 12);
  return width;
}

// A band's least thickness in the magnified view, pixels.
constexpr double kMagnifiedBand = 6;

// Chooses the magnified view: the first segment whose stack has area,
// zoomed so that the whole stack fills most of the view, or closer, so
// that a band is kMagnifiedBand pixels thick, showing the stack's first
// bands. None where that would not magnify at least twice.
void lay_out_inset(Layout& layout, const std::vector<Segment>& segments,
                   const Plan& plan) {
  for (size_t i = 0; i < segments.size(); ++i) {
    const std::optional<BandCorners> stack = whole_stack(plan, segments[i]);
    if (!stack) continue;
    const double ux = stack->b_top.x - stack->a_top.x;
    const double uy = stack->b_top.y - stack->a_top.y;
    const double vx = stack->a_bottom.x - stack->a_top.x;
    const double vy = stack->a_bottom.y - stack->a_top.y;
    const double length = std::hypot(ux, uy);
    const double thickness = std::fabs(ux * vy - uy * vx) / length;
    const double band = thickness / plan.band_count;
    if (!(length > 0) || !(band > 0) || !std::isfinite(thickness)) continue;
    const double scale =
        std::max(kInsetSize / (thickness * 1.25), kMagnifiedBand / band);
    const double factor = scale / layout.drawing.scale;
    if (!(factor >= 2) || !std::isfinite(scale)) return;
    // The view's side, and the part of the stack's thickness it is
    // centred on, from the segment, across it toward the bands.
    const double side = kInsetSize / scale;
    const double shown = std::min(thickness, side * 0.8);
    double nx = -uy / length, ny = ux / length;
    if (nx * vx + ny * vy < 0) nx = -nx, ny = -ny;
    const double along = std::min(length, side) / 2;
    const double cx = stack->a_top.x + ux / length * along + nx * shown / 2;
    const double cy = stack->a_top.y + uy / length * along + ny * shown / 2;
    Transform& m = layout.magnified;
    m.scale = scale;
    m.origin_x = cx - side / 2;
    m.origin_y = cy + side / 2;
    layout.inset = true;
    layout.magnified_segment = &segments[i];
    layout.magnified_label = (i == 0 ? std::string("first segment")
                                     : "segment " + std::to_string(i + 1)) +
                             ", " + factor_words(factor);
    const double fit = std::floor((shown + side) / 2 / band);
    if (fit < plan.band_count)
      layout.magnified_label +=
          ", its first " + std::to_string(static_cast<int64_t>(fit)) + " of " +
          std::to_string(plan.band_count) + " bands";
    return;
  }
}

}  // namespace

std::string factor_words(double factor) {
  char text[64];
  if (!(factor < 1e15)) {
    std::snprintf(text, sizeof text, "\u00d7%.1e", factor);
    return text;
  }
  if (factor < 9.95) {
    std::snprintf(text, sizeof text, "%.1f", factor);
    std::string words = text;
    if (words.size() > 2 && words.compare(words.size() - 2, 2, ".0") == 0)
      words.resize(words.size() - 2);
    return "\u00d7" + words;
  }
  // Two figures: 7,440 is 7,400.
  const double unit = std::pow(10.0, std::floor(std::log10(factor)) - 1);
  const auto whole = static_cast<uint64_t>(std::llround(factor / unit) * unit);
  std::string digits = std::to_string(whole), words;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) words += ',';
    words += digits[i];
  }
  return "\u00d7" + words;
}

std::optional<BandCorners> whole_stack(const Plan& plan,
                                       const Segment& segment) {
  BandCorners stack = plan_band(plan, segment, 0);
  const BandCorners last = plan_band(plan, segment, plan.band_count - 1);
  stack.b_bottom = last.b_bottom;
  stack.a_bottom = last.a_bottom;
  if (!is_finite(stack)) return std::nullopt;
  return stack;
}

Layout lay_out(std::string_view lines, const std::vector<Segment>& segments,
               const Plan& plan) {
  Layout layout;
  Bounds bounds;
  if (shape_mode(plan))
    for_each_shape_band(
        lines, segments, plan, [&](int32_t j, const BandCorners& c) {
          ++layout.bands;
          layout.shape_bands.push_back({c, j});
          for (const Point& p : {c.a_top, c.b_top, c.b_bottom, c.a_bottom})
            bounds.add(p.x, p.y);
        });
  for (const Segment& segment : segments) {
    if (is_finite(segment)) {
      bounds.add(segment.ax, segment.ay);
      bounds.add(segment.bx, segment.by);
    }
    if (shape_mode(plan)) continue;
    // The bands lie between the stack's ends, each corner moving along a
    // line as the bands go down.
    if (const std::optional<BandCorners> stack = whole_stack(plan, segment)) {
      layout.bands += static_cast<uint64_t>(plan.band_count);
      for (const Point& p :
           {stack->a_top, stack->b_top, stack->b_bottom, stack->a_bottom})
        bounds.add(p.x, p.y);
      continue;
    }
    for_each_drawn_band(
        plan, segment, [&](const BandCorners& c, int32_t, uint64_t bands) {
          if (!is_finite(c)) {
            layout.left_out += bands;
            return;
          }
          layout.bands += bands;
          for (const Point& p : {c.a_top, c.b_top, c.b_bottom, c.a_bottom})
            bounds.add(p.x, p.y);
        });
  }
  if (bounds.empty()) bounds.add(0, 0), bounds.add(1, 1);
  double extent =
      std::max(bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
  if (!(extent > 0) || !std::isfinite(extent)) extent = 1;
  Transform& t = layout.drawing;
  t.scale = kDrawingSize / extent;
  t.origin_x = bounds.min_x;
  t.origin_y = bounds.max_y;
  t.left = kMargin;
  t.top = kMargin + kLegendHeight;
  layout.drawing_width = std::max(
      1.0, std::min(kDrawingSize, (bounds.max_x - bounds.min_x) * t.scale));
  layout.drawing_height = std::max(
      1.0, std::min(kDrawingSize, (bounds.max_y - bounds.min_y) * t.scale));

  const double band_pixels = std::fabs(plan.band_height) * t.scale;
  layout.raster = layout.bands > kRasterBands;
  layout.lines = !layout.raster || segments.size() <= kMostSegmentLines;
  layout.stroke = std::clamp(band_pixels / 4, 0.25, 1.0);
  layout.crisp = band_pixels < kThinBand;

  double width = layout.drawing_width;
  // Shapes have no one stack to magnify.
  if (band_pixels < kThinBand && !shape_mode(plan)) {
    lay_out_inset(layout, segments, plan);
    if (layout.inset) {
      layout.magnified.left = kMargin + width + kMargin;
      layout.magnified.top = t.top;
      width += kMargin + kInsetSize;
    }
  }
  layout.title = legend_title(plan, layout.lines, segments);
  layout.swatches = legend_swatches(plan);
  const double legend_width =
      std::max(kCharWidth * static_cast<double>(layout.title.size()),
               swatches_width(layout.swatches));
  layout.width = 2 * kMargin + std::max(width, legend_width);
  layout.height =
      t.top +
      std::max(layout.drawing_height, layout.inset ? kInsetSize + 24 : 0.0) +
      kMargin;
  return layout;
}
