// The SVG writer, in steps: start the document, the bands (polygons, or
// one painted image), the segments, the magnified view, the legend,
// finish. The layout is decided first so that the picture's size can come
// first in the stream.
#include "preview.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "color_text.h"
#include "preview_layout.h"
#include "preview_summary.h"
#include "raster.h"

namespace {

// A number in pixels with one decimal, the most a picture can show.
void put_pixels(BlockWriter& out, double value) {
  char text[32];
  char* end = text;
  const long long tenths = std::llround(value * 10);
  if (tenths < 0) *end++ = '-';
  const unsigned long long magnitude =
      tenths < 0 ? 0ull - static_cast<unsigned long long>(tenths)
                 : static_cast<unsigned long long>(tenths);
  end = std::to_chars(end, text + sizeof text, magnitude / 10).ptr;
  if (magnitude % 10) {
    *end++ = '.';
    *end++ = static_cast<char>('0' + magnitude % 10);
  }
  out.put(std::string_view(text, static_cast<size_t>(end - text)));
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

// `seamless`: outlined in its own colour, so that pieces of one band
// side by side show no hairline of the ground between them.
void put_polygon(BlockWriter& out, const Transform& t,
                 const std::vector<Point>& corners, int32_t color,
                 bool seamless = false) {
  if (corners.size() < 3) return;
  out.put("<polygon fill=\"");
  out.put(hex_color(color));
  if (seamless) {
    out.put("\" stroke=\"");
    out.put(hex_color(color));
    out.put("\" stroke-width=\"0.5\" stroke-linejoin=\"round");
  }
  out.put("\" points=\"");
  bool first = true;
  for (const Point& corner : corners) {
    const Point p = t(corner);
    if (!first) out.put(" ");
    first = false;
    put_pixels(out, p.x);
    out.put(",");
    put_pixels(out, p.y);
  }
  out.put("\"/>\n");
}

// Drawing units a magnified view shows, a little beyond its edges.
struct Box {
  double min_x, min_y, max_x, max_y;
};

Box view_box(const Transform& m) {
  const double side = kInsetSize / m.scale, margin = side / 16;
  return {m.origin_x - margin, m.origin_y - side - margin,
          m.origin_x + side + margin, m.origin_y + margin};
}

// The part of a convex polygon inside the box, so that no far corner is
// magnified past what a number in pixels holds.
std::vector<Point> clipped(std::vector<Point> polygon, const Box& box) {
  const auto cut = [&](auto inside, auto crossing) {
    std::vector<Point> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (inside(a)) kept.push_back(a);
      if (inside(a) != inside(b)) kept.push_back(crossing(a, b));
    }
    polygon = kept;
  };
  const auto at_x = [](double x) {
    return [x](Point a, Point b) {
      return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
  };
  const auto at_y = [](double y) {
    return [y](Point a, Point b) {
      return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
  };
  cut([&](Point p) { return p.x >= box.min_x; }, at_x(box.min_x));
  cut([&](Point p) { return p.x <= box.max_x; }, at_x(box.max_x));
  cut([&](Point p) { return p.y >= box.min_y; }, at_y(box.min_y));
  cut([&](Point p) { return p.y <= box.max_y; }, at_y(box.max_y));
  return polygon;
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

// A segment's bands in order, each from its own top to the bottom of the
// stack, so that each covers the ones before it where they meet: no edge
// between two bands lets the ground through.
// The part of the segment inside the box, if any.
std::optional<Segment> clipped(const Segment& s, const Box& box) {
  double from = 0, to = 1;
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  // Each side as p * t <= q, t along the segment.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.ax - box.min_x, box.max_x - s.ax, s.ay - box.min_y,
                       box.max_y - s.ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) from = std::max(from, t);
    if (p[i] > 0) to = std::min(to, t);
  }
  if (from > to) return std::nullopt;
  return Segment{s.ax + dx * from, s.ay + dy * from, s.ax + dx * to,
                 s.ay + dy * to};
}

void put_stack(BlockWriter& out, const Transform& t, const Plan& plan,
               const Segment& segment, const Box* clip = nullptr) {
  const std::optional<BandCorners> stack = whole_stack(plan, segment);
  for_each_drawn_band(
      plan, segment, [&](BandCorners c, int32_t color, uint64_t) {
        if (!is_finite(c)) return;
        if (stack) {
          c.b_bottom = stack->b_bottom;
          c.a_bottom = stack->a_bottom;
        }
        std::vector<Point> corners = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
        if (clip) corners = clipped(std::move(corners), *clip);
        put_polygon(out, t, corners, color);
      });
}

// Most colours a table keeps; beyond, each pixel's colour is worked out,
// which the canvas asks for once a pixel.
constexpr int32_t kMostColorsKept = 1 << 16;

void put_raster(BlockWriter& out, const std::vector<Segment>& segments,
                const Plan& plan, const Layout& layout) {
  const int width = static_cast<int>(std::ceil(layout.drawing_width));
  const int height = static_cast<int>(std::ceil(layout.drawing_height));
  Canvas canvas = make_canvas(width, height, kGround);
  Transform t = layout.drawing;
  t.left = t.top = 0;
  std::vector<uint32_t> kept;
  if (plan.band_count <= kMostColorsKept)
    for (int32_t j = 0; j < plan.band_count; ++j)
      kept.push_back(rgb_of_packed(plan_color(plan, j)));
  const std::function<uint32_t(int32_t)> band_rgb = [&](int32_t j) {
    return kept.empty() ? rgb_of_packed(plan_color(plan, j)) : kept[j];
  };
  const auto paint = [&](const BandCorners& c, int32_t bands,
                         const std::function<uint32_t(int32_t)>& rgb) {
    double xs[4], ys[4];
    int i = 0;
    for (const Point& corner : {c.a_top, c.b_top, c.b_bottom, c.a_bottom}) {
      const Point p = t(corner);
      xs[i] = p.x;
      ys[i++] = p.y;
    }
    paint_stack_under(canvas, xs, ys, bands, rgb);
  };
  // Last first: what the run writes later covers what it wrote before.
  for (auto b = layout.shape_bands.rbegin(); b != layout.shape_bands.rend();
       ++b) {
    const uint32_t rgb = band_rgb(b->band);
    paint(b->corners, 1, [rgb](int32_t) { return rgb; });
  }
  const size_t stacks = shape_mode(plan) ? 0 : segments.size();
  for (auto s = segments.rbegin(); s != segments.rbegin() + stacks; ++s) {
    if (const std::optional<BandCorners> stack = whole_stack(plan, *s)) {
      paint(*stack, plan.band_count, band_rgb);
      continue;
    }
    // Some bands are not finite: the others one by one, last first.
    std::vector<std::pair<BandCorners, int32_t>> runs;
    for_each_drawn_band(plan, *s,
                        [&](const BandCorners& c, int32_t color, uint64_t) {
                          if (is_finite(c)) runs.emplace_back(c, color);
                        });
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
      const uint32_t rgb = rgb_of_packed(r->second);
      paint(r->first, 1, [rgb](int32_t) { return rgb; });
    }
  }
  out.put("<image id=\"bands\" image-rendering=\"pixelated\"");
  put_box(out, layout.drawing.left, layout.drawing.top, width, height);
  out.put(" href=\"data:image/png;base64,");
  out.put(base64(encode_png(canvas.image)));
  out.put("\"/>\n");
}

void put_inset(BlockWriter& out, const Plan& plan, const Layout& layout) {
  const Transform& m = layout.magnified;
  const Segment& segment = *layout.magnified_segment;
  const Box box = view_box(m);
  out.put("<clipPath id=\"inset-clip\"><rect");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put("/></clipPath>\n<g id=\"inset\" clip-path=\"url(#inset-clip)\">\n");
  out.put("<rect fill=\"#c8ccd2\"");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put("/>\n");
  put_stack(out, m, plan, segment, &box);
  // The segment's line, as much of it as the view shows.
  if (const std::optional<Segment> line = clipped(segment, box)) {
    out.put("<g stroke=\"#202020\" stroke-width=\"1\">\n");
    put_line(out, m, *line);
    out.put("</g>\n");
  }
  out.put("</g>\n<rect fill=\"none\" stroke=\"#202020\"");
  put_box(out, m.left, m.top, kInsetSize, kInsetSize);
  out.put(
      "/>\n<text id=\"inset-label\" font-family=\"sans-serif\" "
      "font-size=\"12\" fill=\"#202020\"");
  put_attribute(out, "x", m.left);
  put_attribute(out, "y", m.top + kInsetSize + 16);
  out.put(">" + layout.magnified_label + "</text>\n");
}

void put_legend(BlockWriter& out, const Layout& layout) {
  out.put("<g id=\"legend\" font-family=\"sans-serif\" font-size=\"12\">\n");
  out.put("<text id=\"legend-title\" fill=\"#202020\"");
  put_attribute(out, "x", kMargin);
  put_attribute(out, "y", kMargin + kFontSize);
  out.put(">" + layout.title + "</text>\n");
  double x = kMargin;
  const double top = kMargin + 22;
  for (const Swatch& s : layout.swatches) {
    if (!s.label.empty()) {
      // Its end 4 pixels before the swatch, however wide the font draws
      // it, so that a label stands by its swatch, not apart from it. Six
      // pixels a character is about what sans-serif fonts take at 12.
      x += 6 * static_cast<double>(s.label.size()) + 4;
      out.put("<text fill=\"#202020\" text-anchor=\"end\"");
      put_attribute(out, "x", x - 4);
      put_attribute(out, "y", top + kFontSize - 1);
      out.put(">" + s.label + "</text>\n");
    }
    out.put("<rect id=\"" + s.id + "\" fill=\"" + hex_color(s.color) +
            "\" stroke=\"#202020\" stroke-width=\"0.5\"");
    put_box(out, x, top, kSwatch, kSwatch);
    out.put("/>\n");
    if (s.note.empty()) {
      x += kSwatch + (s.label.empty() ? 2 : 12);
      continue;
    }
    x += kSwatch + 3;
    out.put("<text id=\"" + s.id + "-note\" fill=\"#202020\"");
    put_attribute(out, "x", x);
    put_attribute(out, "y", top + kFontSize - 1);
    out.put(">" + s.note + "</text>\n");
    x += kCharWidth * static_cast<double>(s.note.size()) + 9;
  }
  out.put("</g>\n");
}

}  // namespace

uint64_t write_preview(std::string_view lines,
                       const std::vector<Segment>& segments, const Plan& plan,
                       const BlockSink& sink) {
  const Layout layout = lay_out(lines, segments, plan);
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
          (shape_mode(plan) ? ", " + direction_words(plan) : " per segment") +
          "</title>\n<rect id=\"background\" fill=\"#ffffff\"");
  put_box(out, 0, 0, layout.width, layout.height);
  out.put("/>\n<rect id=\"ground\" fill=\"#c8ccd2\"");
  put_box(out, layout.drawing.left, layout.drawing.top, layout.drawing_width,
          layout.drawing_height);
  out.put("/>\n");
  if (layout.raster) {
    put_raster(out, segments, plan, layout);
  } else {
    // Bands thinner than a few pixels, each edge blended with the band
    // before it, would show colours that no band has: drawn unblended,
    // each pixel takes the band at its centre, as in the painted image.
    out.put(layout.crisp ? "<g id=\"bands\" shape-rendering=\"crispEdges\">\n"
                         : "<g id=\"bands\">\n");
    for (const ShapeBand& b : layout.shape_bands)
      put_polygon(out, layout.drawing,
                  {b.corners.a_top, b.corners.b_top, b.corners.b_bottom,
                   b.corners.a_bottom},
                  plan_color(plan, b.band), true);
    if (!shape_mode(plan))
      for (const Segment& segment : segments)
        put_stack(out, layout.drawing, plan, segment);
    out.put("</g>\n");
  }
  if (layout.lines) {
    out.put("<g id=\"segments\" stroke=\"#202020\" stroke-linecap=\"round\"");
    put_attribute(out, "stroke-width", layout.stroke);
    out.put(">\n");
    for (const Segment& segment : segments)
      if (is_finite(segment)) put_line(out, layout.drawing, segment);
    out.put("</g>\n");
  }
  if (layout.inset) put_inset(out, plan, layout);
  put_legend(out, layout);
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
