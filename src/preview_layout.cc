// Bounds are found over every drawn band's corners, so that nothing the
// run writes falls outside the picture; the legend's width follows its
// text at a fixed size whatever the drawing.
#include "preview_layout.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "preview_summary.h"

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

std::vector<Swatch> legend_swatches(const Plan& plan) {
  const Gradient& gradient = plan.gradient;
  std::vector<Swatch> swatches = {
      {"first", "start-swatch", plan_color(plan, 0), ""},
      {"last", "last-swatch", plan_color(plan, plan.band_count - 1), ""}};
  // Where the steps stop short: mirrored, that is the middle band.
  const int32_t far = plan_color(plan, gradient.ramp_bands - 1);
  if (gradient.blend == Blend::steps && plan.end_color != far)
    swatches.push_back({"end asked for", "end-swatch", plan.end_color, ""});
  if (shows_stops(plan))
    for (size_t i = 0; i < gradient.stops.size(); ++i)
      swatches.push_back({i == 0 ? "stops on bands" : "",
                          "stop-swatch-" + std::to_string(i), gradient.stops[i],
                          stop_band_words(plan, i)});
  return swatches;
}

std::string legend_title(const Plan& plan, bool lines, size_t segments) {
  std::string title = plural(plan.band_count, "band", "bands") +
                      " per segment, " + blend_words(plan) + ", " +
                      direction_words(plan);
  if (!lines)
    title += "; the " + std::to_string(segments) +
             " segments' lines are left out, they would hide the bands";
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

}  // namespace

bool finite(const Segment& s) {
  return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) &&
         std::isfinite(s.by);
}

bool finite(const BandCorners& c) {
  const Point corners[] = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
  return std::all_of(std::begin(corners), std::end(corners), [](Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
}

std::optional<BandCorners> whole_stack(const Plan& plan,
                                       const Segment& segment) {
  BandCorners stack = plan_band(plan, segment, 0);
  const BandCorners last = plan_band(plan, segment, plan.band_count - 1);
  stack.b_bottom = last.b_bottom;
  stack.a_bottom = last.a_bottom;
  if (!finite(stack)) return std::nullopt;
  return stack;
}

Layout lay_out(const std::vector<Segment>& segments, const Plan& plan) {
  Layout layout;
  Bounds bounds;
  for (const Segment& segment : segments) {
    if (finite(segment)) {
      if (!layout.first) layout.first = &segment;
      bounds.add(segment.ax, segment.ay);
      bounds.add(segment.bx, segment.by);
    }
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
          if (!finite(c)) {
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
  const double total = std::fabs(plan.band_height) * plan.band_count;
  layout.inset = band_pixels < kThinBand && layout.first && total > 0 &&
                 std::isfinite(total);
  if (layout.inset) {
    // A square somewhat larger than the first segment's stack of bands,
    // around where it starts.
    const BandCorners first = plan_band(plan, *layout.first, 0);
    const BandCorners last =
        plan_band(plan, *layout.first, plan.band_count - 1);
    const double side = total * 1.25;
    Transform& m = layout.magnified;
    m.scale = kInsetSize / side;
    m.origin_x = (first.a_top.x + last.a_bottom.x) / 2 - side / 2;
    m.origin_y = (first.a_top.y + last.a_bottom.y) / 2 + side / 2;
    m.left = kMargin + width + kMargin;
    m.top = t.top;
    width += kMargin + kInsetSize;
  }
  layout.title = legend_title(plan, layout.lines, segments.size());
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
