// The SVG writer, in steps: measure the drawing, start the document, one
// polygon per band, one line per segment, the legend, finish. Band points
// are the band records' own number texts, and a scale(1,-1) group turns the
// drawing's y-up into SVG's y-down, so the picture and the exchange file
// can be compared text for text. Bounds are found in a first pass so the
// viewBox can come first in the stream.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "band.h"
#include "exchange_file.h"
#include "fixed6.h"

namespace {

// The longer side of the picture, in pixels.
constexpr double kPictureSize = 800;

bool finite(const Segment& s) {
  return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) &&
         std::isfinite(s.by);
}

bool finite(const BandCorners& c) {
  for (const Point& p : {c.a_top, c.b_top, c.b_bottom, c.a_bottom})
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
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

// The picture's geometry, in SVG units (y negated by the scale group).
struct View {
  uint64_t left_out = 0;  // bands with a corner that is not finite
  double size = 1;        // the drawing's larger extent
  double margin = 0, legend = 0;
  double x = 0, y = 0, width = 1, height = 1;
  double stroke = 0;  // of the segments: never wide enough to hide a band
};

View measure(const std::vector<Segment>& segments, const Plan& plan) {
  View view;
  Bounds bounds;
  for (const Segment& segment : segments) {
    if (finite(segment)) {
      bounds.add(segment.ax, segment.ay);
      bounds.add(segment.bx, segment.by);
    }
    for (int32_t j = 0; j < plan.band_count; ++j) {
      const BandCorners c = plan_band(plan, segment, j);
      if (!finite(c)) {
        ++view.left_out;
        continue;
      }
      for (const Point& p : {c.a_top, c.b_top, c.b_bottom, c.a_bottom})
        bounds.add(p.x, p.y);
    }
  }
  if (bounds.empty()) bounds.add(0, 0), bounds.add(1, 1);
  double size =
      std::max(bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
  if (!(size > 0)) size = 1;
  if (!std::isfinite(size)) size = std::numeric_limits<double>::max() / 8;
  view.size = size;
  view.margin = size * 0.05;
  view.legend = size * 0.08;
  view.x = bounds.min_x - view.margin;
  view.y = -bounds.max_y - view.margin - view.legend;
  view.width = bounds.max_x - bounds.min_x + 2 * view.margin;
  view.height = bounds.max_y - bounds.min_y + 2 * view.margin + view.legend;
  view.stroke = size / 400;
  const double band = std::fabs(plan.band_height);
  if (band > 0 && std::isfinite(band))
    view.stroke = std::min(view.stroke, band / 4);
  return view;
}

void put_number(BlockWriter& out, double value) {
  char* end = format_fixed6(out.cursor(), value);
  out.advance(end);
}

void put_attribute(BlockWriter& out, const char* name, double value) {
  out.put(" ");
  out.put(name);
  out.put("=\"");
  put_number(out, value);
  out.put("\"");
}

// x, y, width and height, of the ground and the swatches.
void put_box(BlockWriter& out, double x, double y, double width,
             double height) {
  put_attribute(out, "x", x);
  put_attribute(out, "y", y);
  put_attribute(out, "width", width);
  put_attribute(out, "height", height);
}

void put_point(BlockWriter& out, double x, double y) {
  put_number(out, x);
  out.put(",");
  put_number(out, y);
}

void start_svg(BlockWriter& out, const View& view, int32_t band_count) {
  // Width and height in the viewBox's own proportions.
  const double scale = kPictureSize / std::max(view.width, view.height);
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
  put_attribute(out, "width", view.width * scale);
  put_attribute(out, "height", view.height * scale);
  out.put(" viewBox=\"");
  put_number(out, view.x);
  out.put(" ");
  put_number(out, view.y);
  out.put(" ");
  put_number(out, view.width);
  out.put(" ");
  put_number(out, view.height);
  out.put("\">\n<title>gradbands preview: " + std::to_string(band_count) +
          " bands per segment</title>\n");
  // A neutral ground, so that bands near white or black still show.
  out.put("<rect id=\"background\" fill=\"#c8ccd2\"");
  put_box(out, view.x, view.y, view.width, view.height);
  out.put("/>\n<g transform=\"scale(1,-1)\">\n");
}

void write_band_polygon(BlockWriter& out, const BandCorners& c, int32_t color) {
  out.put("<polygon fill=\"");
  out.put(svg_color(color));
  out.put("\" points=\"");
  put_point(out, c.a_top.x, c.a_top.y);
  out.put(" ");
  put_point(out, c.b_top.x, c.b_top.y);
  out.put(" ");
  put_point(out, c.b_bottom.x, c.b_bottom.y);
  out.put(" ");
  put_point(out, c.a_bottom.x, c.a_bottom.y);
  out.put("\"/>\n");
}

void write_segment_line(BlockWriter& out, const Segment& segment) {
  out.put("<line");
  put_attribute(out, "x1", segment.ax);
  put_attribute(out, "y1", segment.ay);
  put_attribute(out, "x2", segment.bx);
  put_attribute(out, "y2", segment.by);
  out.put("/>\n");
}

// In the strip above the drawing, in unflipped SVG units, narrow enough for
// a narrow drawing: the band count, the first band's colour, the colour the
// last band really gets, and the end colour asked for, which the ramp
// steps toward but does not reach.
void write_legend(BlockWriter& out, const View& view, const Plan& plan) {
  // Narrow enough for the whole legend to fit a narrow drawing.
  const double swatch = std::min(view.legend * 0.6, view.width / 32);
  const double top = view.y + view.legend * 0.2;
  double x = view.x + view.margin;
  out.put("<g id=\"legend\" font-family=\"sans-serif\" stroke=\"#202020\"");
  put_attribute(out, "stroke-width", view.size / 1000);
  put_attribute(out, "font-size", swatch * 0.8);
  out.put(">\n");
  const auto text = [&](const std::string& words) {
    out.put("<text stroke=\"none\" fill=\"#202020\"");
    put_attribute(out, "x", x);
    put_attribute(out, "y", top + swatch * 0.8);
    out.put(">" + words + "</text>\n");
    x += swatch * (0.6 * static_cast<double>(words.size()) + 1);
  };
  const auto box = [&](int32_t color, const char* id) {
    out.put(std::string("<rect id=\"") + id + "\" fill=\"" + svg_color(color) +
            "\"");
    put_box(out, x, top, swatch, swatch);
    out.put("/>\n");
    x += swatch * 1.3;
  };
  const int32_t band_count = plan.band_count;
  text(std::to_string(band_count) + (band_count == 1 ? " band:" : " bands:"));
  box(plan_color(plan, 0), "start-swatch");
  text("first");
  box(plan_color(plan, band_count - 1), "last-swatch");
  text("last");
  box(plan.end_color, "end-swatch");
  text("end asked for");
  out.put("</g>\n");
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// At most six decimals, none that are zeros at the end: 333.333333, 15.
std::string decimal_words(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string words = text;
  if (words.find('.') != std::string::npos) {
    while (words.back() == '0') words.pop_back();
    if (words.back() == '.') words.pop_back();
  }
  return words == "-0" ? "0" : words;
}

std::string color_words(int32_t packed) {
  return std::to_string(packed) + " (" + svg_color(packed) + ")";
}

}  // namespace

std::string svg_color(int32_t packed) {
  static const char kHex[] = "0123456789abcdef";
  const uint32_t bits = static_cast<uint32_t>(packed);
  const uint32_t bytes[3] = {bits & 0xff, (bits >> 8) & 0xff,
                             (bits >> 16) & 0xff};  // red, green, blue
  std::string text = "#";
  for (uint32_t byte : bytes) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

uint64_t write_preview(const std::vector<Segment>& segments, const Plan& plan,
                       const BlockSink& sink) {
  const View view = measure(segments, plan);
  OutputBuffer buffer(block_buffer_size(kFixed6MaxChars));
  BlockWriter out(buffer, sink);
  start_svg(out, view, plan.band_count);
  out.put("<g id=\"bands\" stroke=\"none\">\n");
  for (const Segment& segment : segments)
    for (int32_t j = 0; j < plan.band_count; ++j) {
      const BandCorners c = plan_band(plan, segment, j);
      if (finite(c)) write_band_polygon(out, c, plan_color(plan, j));
    }
  out.put(
      "</g>\n<g id=\"segments\" stroke=\"#202020\" "
      "stroke-linecap=\"round\"");
  put_attribute(out, "stroke-width", view.stroke);
  out.put(">\n");
  for (const Segment& segment : segments)
    if (finite(segment)) write_segment_line(out, segment);
  out.put("</g>\n</g>\n");
  write_legend(out, view, plan);
  out.put("</svg>\n");
  out.flush();
  return view.left_out;
}

uint64_t least_preview_size(const std::vector<Segment>& segments,
                            const Plan& plan) {
  // A polygon element with its colour and four points takes more.
  constexpr double kPerBand = 48;
  const double size = kPerBand * static_cast<double>(segments.size()) *
                      static_cast<double>(plan.band_count);
  return size >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(size);
}

std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture) {
  const std::string dropped =
      plural(records.other_lines, "other line", "other lines") + " dropped";
  const std::string drawn = "; picture in " + picture;
  if (records.segments.empty()) return "no line records; " + dropped + drawn;
  const int32_t band_count = plan.band_count;
  const double height = std::fabs(plan.band_height);
  return plural(records.segments.size(), "line record", "line records") +
         " -> " + plural(band_count, "band", "bands") + " each, each band " +
         decimal_words(height) + " units high, " +
         decimal_words(height * band_count) + " in all" +
         (plan.band_height < 0 ? ", upward" : "") + ", colours " +
         color_words(plan_color(plan, 0)) + " to " +
         color_words(plan_color(plan, band_count - 1)) + "; " + dropped +
         drawn;
}
