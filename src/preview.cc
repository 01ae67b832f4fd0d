// The SVG writer, in steps: measure the drawing and lay the picture out,
// start the document, the bands (polygons, or one painted image), the
// segments, the magnified view, the legend, finish. Bounds are found in a
// first pass so that the picture's size can come first in the stream.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "band.h"
#include "raster.h"

namespace {

constexpr double kDrawingSize = 800;  // the drawing's longer side, pixels
constexpr double kMargin = 16;
constexpr double kInsetSize = 240;
constexpr double kThinBand = 3;  // pixels: thinner bands get the inset
constexpr double kFontSize = 12;
constexpr double kCharWidth = 7;  // about 0.6 em of a sans-serif font
constexpr double kSwatch = 14;
constexpr double kLegendHeight = 52;
// Beyond this many, the segments' lines would cover the bands.
constexpr size_t kMostSegmentLines = 2000;
constexpr uint32_t kGround = 0xc8ccd2;  // neutral: near-white bands show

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

// The bands a picture draws of one segment: every band up to this many;
// beyond, this many runs of neighbouring bands, each drawn in its first
// band's colour, far thinner than a pixel of any picture. The bands of
// n2147483647 would otherwise take hours to draw.
constexpr int64_t kMostBandsDrawn = 1024;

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

// Drawing units to the picture's pixels, y flipped.
struct Transform {
  double origin_x = 0, origin_y = 0;  // drawing units at the pixel origin
  double scale = 1;
  double left = 0, top = 0;  // where that origin is, in pixels
  Point operator()(Point p) const {
    return {left + (p.x - origin_x) * scale, top + (origin_y - p.y) * scale};
  }
};

struct Layout {
  uint64_t bands = 0, left_out = 0;
  Transform drawing;
  double drawing_width = 1, drawing_height = 1;
  double width = 1, height = 1;
  bool raster = false;
  bool lines = true;  // the segments' lines drawn
  double stroke = 1;
  bool inset = false;
  Transform magnified;
  const Segment* first = nullptr;  // the first finite segment
};

// The legend's rows, as texts and swatches.
struct Swatch {
  std::string label, id;
  int32_t color;
};

std::vector<Swatch> legend_swatches(const Plan& plan) {
  std::vector<Swatch> swatches = {
      {"first", "start-swatch", plan_color(plan, 0)},
      {"last", "last-swatch", plan_color(plan, plan.band_count - 1)}};
  if (plan.gradient.blend == Blend::steps &&
      plan.end_color != swatches[1].color)
    swatches.push_back({"end asked for", "end-swatch", plan.end_color});
  const std::vector<int32_t>& stops = plan.gradient.stops;
  if (stops.size() > 2)
    for (size_t i = 0; i < stops.size(); ++i)
      swatches.push_back({i == 0 ? "stops" : "",
                          "stop-swatch-" + std::to_string(i), stops[i]});
  return swatches;
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string direction_words(const Plan& plan) {
  if (plan.perpendicular) return "across the segments";
  return plan.band_height < 0 ? "upward" : "hanging down";
}

std::string legend_title(const Plan& plan, const Layout& layout,
                         size_t segments) {
  std::string title = plural(plan.band_count, "band", "bands") +
                      " per segment, " + blend_name(plan.gradient.blend) +
                      " blend, " + direction_words(plan);
  if (!layout.lines)
    title += "; the " + std::to_string(segments) +
             " segments' lines are left out, they would hide the bands";
  return title;
}

double swatches_width(const std::vector<Swatch>& swatches) {
  double width = 0;
  for (const Swatch& s : swatches)
    width += kSwatch + 6 + kCharWidth * static_cast<double>(s.label.size()) +
             (s.label.empty() ? 0 : 10);
  return width;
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
  const double legend_width = std::max(
      kCharWidth * static_cast<double>(
                       legend_title(plan, layout, segments.size()).size()),
      swatches_width(legend_swatches(plan)));
  layout.width = 2 * kMargin + std::max(width, legend_width);
  layout.height =
      t.top +
      std::max(layout.drawing_height, layout.inset ? kInsetSize + 24 : 0.0) +
      kMargin;
  return layout;
}

// A number in pixels with one decimal, the most a picture can show.
void put_pixels(BlockWriter& out, double value) {
  char text[32];
  const long long tenths = std::llround(value * 10);
  const long long whole = tenths / 10;
  const int decimal = static_cast<int>(std::llabs(tenths % 10));
  const int n =
      decimal == 0
          ? std::snprintf(text, sizeof text, "%s%lld",
                          tenths < 0 && whole == 0 ? "-" : "", whole)
          : std::snprintf(text, sizeof text, "%s%lld.%d",
                          tenths < 0 && whole == 0 ? "-" : "", whole, decimal);
  out.put(std::string_view(text, static_cast<size_t>(n)));
}

void put_attribute(BlockWriter& out, const char* name, double value) {
  out.put(" ");
  out.put(name);
  out.put("=\"");
  put_pixels(out, value);
  out.put("\"");
}

void put_box(BlockWriter& out, double x, double y, double width,
             double height) {
  put_attribute(out, "x", x);
  put_attribute(out, "y", y);
  put_attribute(out, "width", width);
  put_attribute(out, "height", height);
}

void put_polygon(BlockWriter& out, const Transform& t, const BandCorners& c,
                 int32_t color) {
  out.put("<polygon fill=\"");
  out.put(svg_color(color));
  out.put("\" points=\"");
  bool first = true;
  for (const Point& corner : {c.a_top, c.b_top, c.b_bottom, c.a_bottom}) {
    const Point p = t(corner);
    if (!first) out.put(" ");
    first = false;
    put_pixels(out, p.x);
    out.put(",");
    put_pixels(out, p.y);
  }
  out.put("\"/>\n");
}

void put_line(BlockWriter& out, const Transform& t, const Segment& s) {
  const Point a = t({s.ax, s.ay}), b = t({s.bx, s.by});
  out.put("<line");
  put_attribute(out, "x1", a.x);
  put_attribute(out, "y1", a.y);
  put_attribute(out, "x2", b.x);
  put_attribute(out, "y2", b.y);
  out.put("/>\n");
}

uint32_t rgb_of(int32_t packed) {
  const auto bits = static_cast<uint32_t>(packed);
  return ((bits & 0xff) << 16) | (bits & 0xff00) | ((bits >> 16) & 0xff);
}

void put_raster(BlockWriter& out, const std::vector<Segment>& segments,
                const Plan& plan, const Layout& layout) {
  const int width = static_cast<int>(std::ceil(layout.drawing_width));
  const int height = static_cast<int>(std::ceil(layout.drawing_height));
  Image image = make_image(width, height, kGround);
  Transform t = layout.drawing;
  t.left = t.top = 0;
  for (const Segment& segment : segments)
    for_each_drawn_band(plan, segment,
                        [&](const BandCorners& c, int32_t color, uint64_t) {
                          if (!finite(c)) return;
                          double xs[4], ys[4];
                          int i = 0;
                          for (const Point& corner :
                               {c.a_top, c.b_top, c.b_bottom, c.a_bottom}) {
                            const Point p = t(corner);
                            xs[i] = p.x;
                            ys[i++] = p.y;
                          }
                          fill_quad(image, xs, ys, rgb_of(color));
                        });
  out.put("<image id=\"bands\" image-rendering=\"pixelated\"");
  put_box(out, layout.drawing.left, layout.drawing.top, width, height);
  out.put(" href=\"data:image/png;base64,");
  out.put(base64(encode_png(image)));
  out.put("\"/>\n");
}

void put_inset(BlockWriter& out, const Plan& plan, const Layout& layout) {
  const Transform& m = layout.magnified;
  out.put("<clipPath id=\"inset-clip\"><rect");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put("/></clipPath>\n<g id=\"inset\" clip-path=\"url(#inset-clip)\">\n");
  out.put("<rect fill=\"#c8ccd2\"");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put("/>\n");
  for_each_drawn_band(plan, *layout.first,
                      [&](const BandCorners& c, int32_t color, uint64_t) {
                        if (finite(c)) put_polygon(out, m, c, color);
                      });
  out.put("<g stroke=\"#202020\" stroke-width=\"1\">\n");
  put_line(out, m, *layout.first);
  out.put("</g>\n</g>\n<rect fill=\"none\" stroke=\"#202020\"");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put(
      "/>\n<text font-family=\"sans-serif\" font-size=\"12\" "
      "fill=\"#202020\"");
  put_attribute(out, "x", m.left);
  put_attribute(out, "y", m.top + kInsetSize + 16);
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.3g", m.scale / layout.drawing.scale);
  out.put(std::string(">first segment, ") + factor + " times larger</text>\n");
}

void put_legend(BlockWriter& out, const Plan& plan, const Layout& layout,
                size_t segments) {
  out.put("<g id=\"legend\" font-family=\"sans-serif\" font-size=\"12\">\n");
  out.put("<text id=\"legend-title\" fill=\"#202020\"");
  put_attribute(out, "x", kMargin);
  put_attribute(out, "y", kMargin + kFontSize);
  out.put(">" + legend_title(plan, layout, segments) + "</text>\n");
  double x = kMargin;
  const double top = kMargin + 22;
  for (const Swatch& s : legend_swatches(plan)) {
    if (!s.label.empty()) {
      out.put("<text fill=\"#202020\"");
      put_attribute(out, "x", x);
      put_attribute(out, "y", top + kFontSize - 1);
      out.put(">" + s.label + "</text>\n");
      x += kCharWidth * static_cast<double>(s.label.size()) + 4;
    }
    out.put("<rect id=\"" + s.id + "\" fill=\"" + svg_color(s.color) +
            "\" stroke=\"#202020\" stroke-width=\"0.5\"");
    put_box(out, x, top, kSwatch, kSwatch);
    out.put("/>\n");
    x += kSwatch + (s.label.empty() ? 2 : 12);
  }
  out.put("</g>\n");
}

std::string color_words(int32_t packed) {
  return std::to_string(packed) + " (" + svg_color(packed) + ")";
}

// At most six decimals, none that are zeros at the end: 333.333333, 15.
std::string decimal_words(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string words = text;
  // Too small for six decimals, yet not nothing.
  if (value != 0 && std::fabs(value) < 5e-7) {
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  if (words.find('.') != std::string::npos) {
    while (words.back() == '0') words.pop_back();
    if (words.back() == '.') words.pop_back();
  }
  return words == "-0" ? "0" : words;
}

}  // namespace

std::string svg_color(int32_t packed) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb_of(packed));
  return text;
}

uint64_t write_preview(const std::vector<Segment>& segments, const Plan& plan,
                       const BlockSink& sink) {
  const Layout layout = lay_out(segments, plan);
  OutputBuffer buffer(block_buffer_size(kFixed6MaxChars));
  BlockWriter out(buffer, sink);
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
  put_attribute(out, "width", layout.width);
  put_attribute(out, "height", layout.height);
  out.put(" viewBox=\"0 0 ");
  put_pixels(out, layout.width);
  out.put(" ");
  put_pixels(out, layout.height);
  out.put("\">\n<title>gradbands preview: " +
          plural(plan.band_count, "band", "bands") +
          " per segment</title>\n<rect id=\"background\" fill=\"#ffffff\"");
  put_box(out, 0, 0, layout.width, layout.height);
  out.put("/>\n<rect id=\"ground\" fill=\"#c8ccd2\"");
  put_box(out, layout.drawing.left, layout.drawing.top, layout.drawing_width,
          layout.drawing_height);
  out.put("/>\n");
  if (layout.raster) {
    put_raster(out, segments, plan, layout);
  } else {
    out.put("<g id=\"bands\">\n");
    for (const Segment& segment : segments)
      for_each_drawn_band(plan, segment,
                          [&](const BandCorners& c, int32_t color, uint64_t) {
                            if (finite(c))
                              put_polygon(out, layout.drawing, c, color);
                          });
    out.put("</g>\n");
  }
  if (layout.lines) {
    out.put("<g id=\"segments\" stroke=\"#202020\" stroke-linecap=\"round\"");
    put_attribute(out, "stroke-width", layout.stroke);
    out.put(">\n");
    for (const Segment& segment : segments)
      if (finite(segment)) put_line(out, layout.drawing, segment);
    out.put("</g>\n");
  }
  if (layout.inset) put_inset(out, plan, layout);
  put_legend(out, plan, layout, segments.size());
  out.put("</svg>\n");
  out.flush();
  return layout.left_out;
}

uint64_t least_preview_size(const std::vector<Segment>& segments,
                            const Plan& plan) {
  // A polygon takes more than 40 bytes; an image is at least 800 pixels
  // on its longer side, three bytes a pixel, in base64.
  const double bands = static_cast<double>(segments.size()) *
                       static_cast<double>(plan.band_count);
  const double size =
      bands > static_cast<double>(kRasterBands) ? 4 * kDrawingSize : 40 * bands;
  return static_cast<uint64_t>(size);
}

std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture) {
  const std::string dropped =
      plural(records.other_lines, "other line", "other lines") + " dropped";
  const std::string drawn = "; picture in " + picture;
  if (records.segments.empty()) return "no line records; " + dropped + drawn;
  const int32_t band_count = plan.band_count;
  const double height = std::fabs(plan.band_height);
  const std::vector<int32_t>& stops = plan.gradient.stops;
  std::string colours = "colours " + color_words(plan_color(plan, 0)) + " to " +
                        color_words(plan_color(plan, band_count - 1));
  if (stops.size() > 2) {
    colours += " through " + std::to_string(stops.size()) + " stops (";
    for (size_t i = 0; i < stops.size(); ++i)
      colours += (i ? ", " : "") + svg_color(stops[i]);
    colours += ")";
  }
  std::string summary =
      plural(records.segments.size(), "line record", "line records") + " -> " +
      plural(band_count, "band", "bands") + " each, each band " +
      decimal_words(height) + " units high, " +
      decimal_words(height * band_count) + " in all, " + colours + ", " +
      blend_name(plan.gradient.blend) + " blend, " + direction_words(plan) +
      "; " + dropped + drawn;
  if (!plan.perpendicular) {
    uint64_t vertical = 0;
    for (const Segment& s : records.segments)
      vertical += s.ax == s.bx && s.ay != s.by;
    if (vertical)
      summary += "; " + plural(vertical, "segment is", "segments are") +
                 " vertical, so " + (vertical == 1 ? "its" : "their") +
                 " bands have no width: --perpendicular lays bands across "
                 "them";
  }
  return summary;
}
