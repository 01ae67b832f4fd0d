// The SVG writer. Band points are the band records' own number texts, and a
// scale(1,-1) group turns the drawing's y-up into SVG's y-down, so the
// picture and the exchange file can be compared text for text. Bounds are
// found in a first pass so the viewBox can come first in the stream.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixed6.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

bool finite(const Segment& s) {
  return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) &&
         std::isfinite(s.by);
}

bool finite(const BandCorners& c) {
  return std::isfinite(c.ax) && std::isfinite(c.ayt) && std::isfinite(c.bx) &&
         std::isfinite(c.byt) && std::isfinite(c.byy) && std::isfinite(c.ayy);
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

void append_point(std::string& out, double x, double y) {
  append_fixed6(out, x);
  out += ',';
  append_fixed6(out, y);
}

void append_attribute(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_fixed6(out, value);
  out += '"';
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

uint64_t write_preview(const std::vector<Segment>& segments,
                       const Settings& settings, const ColorRamp& ramp,
                       double band_height, const BlockSink& sink) {
  const int32_t band_count = settings.band_count;
  Bounds bounds;
  uint64_t left_out = 0;
  for (const Segment& segment : segments) {
    if (finite(segment)) {
      bounds.add(segment.ax, segment.ay);
      bounds.add(segment.bx, segment.by);
    }
    for (int32_t j = 0; j < band_count; ++j) {
      const BandCorners c = band_corners(segment, j * band_height, band_height);
      if (!finite(c)) {
        ++left_out;
        continue;
      }
      bounds.add(c.ax, c.ayt);
      bounds.add(c.bx, c.byt);
      bounds.add(c.bx, c.byy);
      bounds.add(c.ax, c.ayy);
    }
  }
  if (bounds.empty()) bounds.add(0, 0), bounds.add(1, 1);

  // In SVG units: y is negated by the scale(1,-1) group.
  double size = std::max(bounds.max_x - bounds.min_x,
                         bounds.max_y - bounds.min_y);
  if (!(size > 0)) size = 1;
  if (!std::isfinite(size)) size = std::numeric_limits<double>::max() / 8;
  const double margin = size * 0.05;
  const double legend = size * 0.08;
  const double view_x = bounds.min_x - margin;
  const double view_y = -bounds.max_y - margin - legend;
  const double view_w = bounds.max_x - bounds.min_x + 2 * margin;
  const double view_h = bounds.max_y - bounds.min_y + 2 * margin + legend;

  std::string out;
  out.reserve(kBlockSize + 4096);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\"";
  append_attribute(out, "height", std::clamp(800 * view_h / view_w, 50.0, 4000.0));
  out += " viewBox=\"";
  append_fixed6(out, view_x);
  out += ' ';
  append_fixed6(out, view_y);
  out += ' ';
  append_fixed6(out, view_w);
  out += ' ';
  append_fixed6(out, view_h);
  out += "\">\n<title>gradbands preview: " + std::to_string(band_count) +
         " bands per segment</title>\n";
  // A neutral ground, so that bands near white or black still show.
  out += "<rect id=\"background\" fill=\"#c8ccd2\"";
  append_attribute(out, "x", view_x);
  append_attribute(out, "y", view_y);
  append_attribute(out, "width", view_w);
  append_attribute(out, "height", view_h);
  out += "/>\n<g transform=\"scale(1,-1)\">\n<g id=\"bands\" stroke=\"none\">\n";
  for (const Segment& segment : segments) {
    for (int32_t j = 0; j < band_count; ++j) {
      const BandCorners c = band_corners(segment, j * band_height, band_height);
      if (!finite(c)) continue;
      out += "<polygon fill=\"" + svg_color(band_color(ramp, j)) +
             "\" points=\"";
      append_point(out, c.ax, c.ayt);
      out += ' ';
      append_point(out, c.bx, c.byt);
      out += ' ';
      append_point(out, c.bx, c.byy);
      out += ' ';
      append_point(out, c.ax, c.ayy);
      out += "\"/>\n";
      if (out.size() >= kBlockSize) {
        sink(out);
        out.clear();
      }
    }
  }
  out += "</g>\n<g id=\"segments\" stroke=\"#202020\" stroke-linecap=\"round\"";
  append_attribute(out, "stroke-width", size / 400);
  out += ">\n";
  for (const Segment& segment : segments) {
    if (!finite(segment)) continue;
    out += "<line";
    append_attribute(out, "x1", segment.ax);
    append_attribute(out, "y1", segment.ay);
    append_attribute(out, "x2", segment.bx);
    append_attribute(out, "y2", segment.by);
    out += "/>\n";
    if (out.size() >= kBlockSize) {
      sink(out);
      out.clear();
    }
  }
  out += "</g>\n</g>\n";

  // Legend in the strip above the drawing, in unflipped SVG units, narrow
  // enough for a narrow drawing.
  const double swatch = std::min(legend * 0.6, view_w / 16);
  const double top = view_y + legend * 0.2;
  double x = view_x + margin;
  out += "<g id=\"legend\" font-family=\"sans-serif\" stroke=\"#202020\"";
  append_attribute(out, "stroke-width", size / 1000);
  append_attribute(out, "font-size", swatch * 0.8);
  out += ">\n";
  const auto text = [&](double at, const std::string& words) {
    out += "<text stroke=\"none\" fill=\"#202020\"";
    append_attribute(out, "x", at);
    append_attribute(out, "y", top + swatch * 0.8);
    out += ">" + words + "</text>\n";
  };
  const auto box = [&](double at, int32_t color, const char* id) {
    out += std::string("<rect id=\"") + id + "\" fill=\"" + svg_color(color) +
           "\"";
    append_attribute(out, "x", at);
    append_attribute(out, "y", top);
    append_attribute(out, "width", swatch);
    append_attribute(out, "height", swatch);
    out += "/>\n";
  };
  text(x, std::to_string(band_count) + (band_count == 1 ? " band" : " bands"));
  x += swatch * 5;
  box(x, settings.start_color, "start-swatch");
  text(x + swatch * 1.3, "start");
  x += swatch * 4.5;
  box(x, settings.end_color, "end-swatch");
  text(x + swatch * 1.3, "end");
  out += "</g>\n</svg>\n";
  sink(out);
  return left_out;
}
