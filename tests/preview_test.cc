#include "preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "band_output.h"
#include "color_text.h"
#include "png_reader.h"
#include "xml_reader.h"

namespace {

std::string from_base64(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const size_t digit = kDigits.find(c);
    if (digit == std::string::npos) break;  // '=' ends it
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return bytes;
}

struct Picture {
  std::vector<XmlElement> elements;
  uint64_t left_out;
  size_t bytes;
};

Plan plan_of(int32_t bands, double height, int32_t start = 5658198,
             int32_t end = 16777215, GradientOptions options = {}) {
  Settings settings;
  settings.band_count = bands;
  settings.total_height = height;
  settings.start_color = start;
  settings.end_color = end;
  return make_plan(settings, options);
}

Picture preview_of(const std::vector<Segment>& segments, const Plan& plan) {
  std::string svg;
  const uint64_t left_out = write_preview(
      "", segments, plan, [&](std::string_view block) { svg += block; });
  std::string error;
  auto elements = read_xml(svg, &error);
  EXPECT_TRUE(elements) << error;
  return {elements ? *elements : std::vector<XmlElement>{}, left_out,
          svg.size()};
}

std::vector<const XmlElement*> named(const Picture& picture,
                                     const std::string& name) {
  std::vector<const XmlElement*> found;
  for (const XmlElement& e : picture.elements)
    if (e.name == name) found.push_back(&e);
  return found;
}

const XmlElement* with_id(const Picture& picture, const std::string& id) {
  for (const XmlElement& e : picture.elements) {
    const auto it = e.attributes.find("id");
    if (it != e.attributes.end() && it->second == id) return &e;
  }
  return nullptr;
}

double number(const XmlElement* e, const char* name) {
  return std::stod(e->attributes.at(name));
}

std::vector<double> numbers_in(std::string text) {
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The polygons are the run's bands, in the run's order and colours, at
// their corners moved into pixels: 800 on the drawing's longer side, y
// flipped, a tenth of a pixel the finest step; each reaches down to the
// bottom of its stack.
TEST(Preview, PolygonsAreTheRunsBandsInPixels) {
  const std::vector<Segment> segments = {
      {0, 0, 100, 0}, {-3.25, 7, 12.5, -0.3}, {0, 0.3, 10, 0.3}};
  for (bool across : {false, true}) {
    GradientOptions options;
    options.perpendicular = across;
    const Plan plan = plan_of(7, -45, 0x0000FF, 0x00FF00, options);
    std::string run;
    // Small enough to be written in order.
    write_bands(segments, plan,
                [&](uint64_t, std::string_view block) { run += block; });
    std::vector<std::string> colors;
    std::vector<std::vector<double>> corners;
    std::istringstream lines(run);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("lc10 ", 0) == 0)
        colors.push_back(hex_color(std::stoi(line.substr(5))));
      else
        corners.push_back(numbers_in(line.substr(3)));
    }
    double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL,
           max_y = -HUGE_VAL;
    for (const auto& c : corners)
      for (size_t i = 0; i < 8; i += 2) {
        min_x = std::min(min_x, c[i]), max_x = std::max(max_x, c[i]);
        min_y = std::min(min_y, c[i + 1]), max_y = std::max(max_y, c[i + 1]);
      }
    for (const Segment& s : segments) {
      min_x = std::min({min_x, s.ax, s.bx}),
      max_x = std::max({max_x, s.ax, s.bx});
      min_y = std::min({min_y, s.ay, s.by}),
      max_y = std::max({max_y, s.ay, s.by});
    }
    const double scale = 800 / std::max(max_x - min_x, max_y - min_y);

    const Picture picture = preview_of(segments, plan);
    const XmlElement* ground = with_id(picture, "ground");
    ASSERT_TRUE(ground);
    const double left = number(ground, "x"), top = number(ground, "y");
    const auto polygons = named(picture, "polygon");
    ASSERT_EQ(polygons.size(), 21u);
    for (size_t i = 0; i < polygons.size(); ++i) {
      EXPECT_EQ(polygons[i]->attributes.at("fill"), colors[i]) << i;
      const std::vector<double> p =
          numbers_in(polygons[i]->attributes.at("points"));
      ASSERT_EQ(p.size(), 8u);
      // Its top edge, then the bottom edge of its segment's last band: each
      // band covers the ones before it where they meet.
      const std::vector<double>& last = corners[i / 7 * 7 + 6];
      for (size_t k = 0; k < 8; k += 2) {
        const std::vector<double>& c = k < 4 ? corners[i] : last;
        EXPECT_NEAR(p[k], left + (c[k] - min_x) * scale, 0.051) << i;
        EXPECT_NEAR(p[k + 1], top + (max_y - c[k + 1]) * scale, 0.051) << i;
      }
    }
    EXPECT_EQ(named(picture, "line").size(), 3u);
    EXPECT_NEAR(std::max(number(ground, "width"), number(ground, "height")),
                800, 0.05);
  }
}

// The legend keeps its own size whatever the drawing, names the blend and
// the direction, and shows the first colour, the one the last band really
// gets, the end asked for where the steps stop short of it, and every stop.
TEST(Preview, LegendAtItsOwnSize) {
  const Picture stepped =
      preview_of({{0, 0, 100, 0}}, plan_of(7, 45, 0x0000FF, 0x00FF00));
  EXPECT_EQ(with_id(stepped, "start-swatch")->attributes.at("fill"), "#ff0000");
  EXPECT_EQ(with_id(stepped, "last-swatch")->attributes.at("fill"),
            hex_color(band_color(prepare_ramp(0x0000FF, 0x00FF00, 7), 6)));
  EXPECT_EQ(with_id(stepped, "end-swatch")->attributes.at("fill"), "#00ff00");
  EXPECT_THAT(
      with_id(stepped, "legend-title")->text,
      testing::StartsWith("7 bands per segment, steps blend, hanging down"));

  GradientOptions stops;
  stops.colors = evenly_spread({0x0000FF, 0x00FFFF, 0xFF0000});
  stops.blend = Blend::oklab;
  stops.perpendicular = true;
  const Picture blended =
      preview_of({{0, 0, 100, 30}}, plan_of(9, 45, 0, 0, stops));
  EXPECT_EQ(with_id(blended, "end-swatch"), nullptr) << "the ends are exact";
  EXPECT_EQ(with_id(blended, "last-swatch")->attributes.at("fill"), "#0000ff");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(with_id(blended, "stop-swatch-" + std::to_string(i))
                  ->attributes.at("fill"),
              hex_color(stops.colors[i].color));
  EXPECT_THAT(with_id(blended, "legend-title")->text,
              testing::HasSubstr("oklab blend, across the segments"));
  for (const Picture* p : {&stepped, &blended}) {
    EXPECT_EQ(with_id(*p, "legend")->attributes.at("font-size"), "12");
    // Each label ends just before its swatch, whatever the font's widths:
    // the first stop's swatch stands by its label as the others do.
    for (size_t i = 1; i < p->elements.size(); ++i) {
      const XmlElement& e = p->elements[i];
      const XmlElement& before = p->elements[i - 1];
      if (e.name != "rect" || !e.attributes.count("id") ||
          e.attributes.at("id").find("swatch") == std::string::npos ||
          before.name != "text" || before.attributes.count("id"))
        continue;
      EXPECT_EQ(before.attributes.at("text-anchor"), "end") << before.text;
      EXPECT_NEAR(number(&before, "x"), number(&e, "x") - 4, 0.05)
          << before.text;
    }
  }
}

// A colour the steps take beyond #ffffff shows only its low bytes in a
// swatch: the number beside it says what it is.
TEST(Preview, LegendNamesColoursBeyondTheSwatches) {
  const auto note = [](const Picture& p, const std::string& id) {
    const XmlElement* e = with_id(p, id + "-note");
    return e ? e->text : std::string("(no note)");
  };
  const Picture above =
      preview_of({{0, 0, 100, 0}}, plan_of(2, 45, 0x1000000, 0x1000000));
  EXPECT_EQ(with_id(above, "start-swatch")->attributes.at("fill"), "#000000");
  EXPECT_EQ(note(above, "start-swatch"), "16777216 (above #ffffff)");
  EXPECT_EQ(note(above, "last-swatch"), "16777216 (above #ffffff)");
  const Picture below = preview_of({{0, 0, 100, 0}}, plan_of(2, 45, -1, 0));
  EXPECT_EQ(note(below, "start-swatch"), "-1 (below #000000)");
  EXPECT_EQ(note(preview_of({{0, 0, 100, 0}}, plan_of(2, 45)), "start-swatch"),
            "(no note)");
}

// Hanging bands of vertical segments have no width: the legend says so,
// as the summary does, else the picture shows only lines.
TEST(Preview, VerticalSegmentsSayTheirBandsHaveNoWidth) {
  const std::vector<Segment> vertical = {{0, 0, 0, 100}, {10, 0, 10, 100}};
  EXPECT_THAT(
      with_id(preview_of(vertical, plan_of(8, 10)), "legend-title")->text,
      testing::HasSubstr("; 2 segments are vertical, so their bands "
                         "have no width: --perpendicular lays bands "
                         "across them"));
  GradientOptions across;
  across.perpendicular = true;
  EXPECT_THAT(with_id(preview_of(vertical, plan_of(8, 10, 0, 0, across)),
                      "legend-title")
                  ->text,
              testing::Not(testing::HasSubstr("no width")));
}

// Each stop's swatch is followed by the bands it lands on, counted from 1
// at the segment: two when mirrored, one for the stop on the middle band.
TEST(Preview, LegendShowsEachStopOnItsBands) {
  GradientOptions options;
  options.colors = read_color_stops("#ff0000,#00ff00@40,#0000ff");
  options.shape.mirror = true;
  options.shape.ease = Ease::in;
  const Picture mirrored =
      preview_of({{0, 0, 100, 0}}, plan_of(11, 45, 0, 0, options));
  const char* bands[] = {"1, 11", "3, 9", "6"};
  for (int i = 0; i < 3; ++i) {
    const std::string id = "stop-swatch-" + std::to_string(i);
    EXPECT_EQ(with_id(mirrored, id)->attributes.at("fill"),
              hex_color(options.colors[i].color));
    EXPECT_EQ(with_id(mirrored, id + "-note")->text, bands[i]);
  }
  EXPECT_EQ(with_id(mirrored, "last-swatch")->attributes.at("fill"), "#ff0000");
  EXPECT_THAT(with_id(mirrored, "legend-title")->text,
              testing::StartsWith("11 bands per segment, rgb blend eased in, "
                                  "mirrored, hanging down"));
  // Two stops at the ends need no swatches of their own.
  EXPECT_EQ(
      with_id(preview_of({{0, 0, 100, 0}}, plan_of(11, 45)), "stop-swatch-0"),
      nullptr);
}

// Extreme drawings are still pictures: the legend fits, and bands too thin
// to see get a magnified view of the first segment's.
TEST(Preview, ExtremeDrawings) {
  const struct {
    const char* name;
    std::vector<Segment> segments;
    Plan plan;
    bool magnified;
  } cases[] = {
      {"tall: short segments far apart",
       {{0, 0, 10, 0}, {0, 5000, 10, 5000}},
       plan_of(20, 1000),
       false},
      {"one short segment", {{0, 0, 1, 0}}, plan_of(20, 1000), false},
      {"wide: a long segment and low bands",
       {{0, 0, 100000, 0}},
       plan_of(20, 500),
       true},
      {"bands far thinner than the drawing",
       {{0, 0, 1000, 0}},
       plan_of(10, 1),
       true},
      {"steep, upward", {{0, 5000, 10, 0}}, plan_of(3, -30), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = preview_of(c.segments, c.plan);
    const XmlElement* svg = named(picture, "svg").at(0);
    const XmlElement* title = with_id(picture, "legend-title");
    ASSERT_TRUE(title);
    // Wide enough for the legend's text at 7 pixels a character.
    EXPECT_GE(number(svg, "width"), 16 + 7.0 * title->text.size());
    const XmlElement* ground = with_id(picture, "ground");
    EXPECT_GE(number(svg, "height"),
              number(ground, "y") + number(ground, "height"));
    EXPECT_EQ(with_id(picture, "inset") != nullptr, c.magnified);
    // Bands that thin are drawn unblended, each pixel in one band's colour.
    EXPECT_EQ(with_id(picture, "bands")->attributes.count("shape-rendering"),
              c.magnified ? 1u : 0u);
    if (c.magnified) {
      // The magnified bands are a few pixels thick at least.
      const auto polygons = named(picture, "polygon");
      const std::vector<double> last =
          numbers_in(polygons.back()->attributes.at("points"));
      const double thickness = std::hypot(last[6] - last[0], last[7] - last[1]);
      EXPECT_GE(thickness, 3) << "inset band";
    }
  }
}

// The magnified view, where bands are too thin to see: of the first
// segment whose bands have area, larger than the whole, each band a few
// pixels thick in it, its factor in readable words; none where nothing
// has area or the bands are thick enough.
TEST(Preview, MagnifiedView) {
  const std::vector<Segment> sample = {
      {0, 0, 300, 0}, {0, 200, 150, 300}, {150, 300, 300, 200}};
  const struct {
    const char* name;
    std::vector<Segment> segments;
    Plan plan;
    const char* label;  // nullptr: no view
  } cases[] = {
      {"a long segment: the whole stack",
       {{0, 0, 100000, 0}},
       plan_of(20, 1000),
       "first segment, \u00d724"},
      {"a far longer one",
       {{0, 0, 1e7, 0}},
       plan_of(1, 1),
       "first segment, \u00d72,400,000"},
      {"a first record of no area",
       {{5, 5, 5, 5}, {0, 0, 1000, 0}},
       plan_of(10, 1),
       "segment 2, \u00d7240"},
      {"a vertical first segment, bands hanging",
       {{0, 0, 0, 1000}, {0, 0, 1000, 0}},
       plan_of(10, 1),
       "segment 2, \u00d7240"},
      {"a stack taller than the view, of thin bands",
       {{0, 0, 100, 0}},
       plan_of(2000, 1000),
       "first segment, \u00d715, its first 36 of 2000 bands"},
      {"the sample at n2000 h10", sample, plan_of(2000, 10),
       "first segment, \u00d7460, its first 36 of 2000 bands"},
      {"coordinates of 1e300",
       {{0, 0, 1e300, 0}},
       plan_of(20, 1000),
       "first segment, \u00d72.4e+296"},
      {"every segment vertical, bands hanging",
       {{0, 0, 0, 1000}, {5, 0, 5, 1000}},
       plan_of(10, 1),
       nullptr},
      {"bands lost in coordinates of 1e300",
       {{1e300, 1e300, 2e300, 1e300}},
       plan_of(20, 1000),
       nullptr},
      {"bands thick enough", {{0, 0, 100, 0}}, plan_of(3, 90), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = preview_of(c.segments, c.plan);
    const XmlElement* label = with_id(picture, "inset-label");
    if (!c.label) {
      EXPECT_EQ(with_id(picture, "inset"), nullptr);
      continue;
    }
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, c.label);
    // The view's polygons, each with area, a band apart.
    std::vector<double> tops;
    bool in_view = false;
    for (const XmlElement& e : picture.elements) {
      if (e.attributes.count("id") && e.attributes.at("id") == "inset")
        in_view = true;
      if (!in_view || e.name != "polygon") continue;
      const std::vector<double> p = numbers_in(e.attributes.at("points"));
      double area = 0, top = HUGE_VAL;
      for (size_t k = 0; k < p.size(); k += 2) {
        const size_t n = (k + 2) % p.size();
        area += p[k] * p[n + 1] - p[n] * p[k + 1];
        top = std::min(top, p[k + 1]);
      }
      EXPECT_GT(std::fabs(area) / 2, 1) << e.attributes.at("points");
      tops.push_back(top);
    }
    ASSERT_FALSE(tops.empty());
    for (size_t i = 1; i < tops.size(); ++i)
      EXPECT_GE(tops[i] - tops[i - 1], 5.9) << i;
  }
}

TEST(Preview, BandsThatAreNotFiniteAreLeftOutAndCounted) {
  const Picture picture = preview_of(
      {{0, 0, 1, 1}, {HUGE_VAL, 0, 1, 1}, {0, NAN, 1, 1}}, plan_of(3, 1000));
  EXPECT_EQ(named(picture, "polygon").size(), 3u);
  EXPECT_EQ(picture.left_out, 6u);
  EXPECT_EQ(named(picture, "line").size(), 1u);
}

TEST(Preview, EmptyDrawingIsStillAPicture) {
  const Picture picture = preview_of({}, plan_of(20, 1000));
  EXPECT_EQ(named(picture, "polygon").size(), 0u);
  EXPECT_EQ(named(picture, "svg").size(), 1u);
}

// Past a few ten thousand bands, one painted image instead of polygons,
// and no lines to hide the bands.
TEST(Preview, ManyBandsAreOneImage) {
  std::vector<Segment> segments;
  for (int i = 0; i < 3000; ++i)
    segments.push_back({i * 1.0, i * 2.0, i + 50.0, i * 2.0 + 7});
  const Plan plan = plan_of(10, 100);
  const Picture picture = preview_of(segments, plan);
  // Only the magnified view of the first segment is drawn in vectors.
  EXPECT_EQ(with_id(picture, "bands")->name, "image");
  EXPECT_EQ(with_id(picture, "segments"), nullptr);
  EXPECT_LE(named(picture, "polygon").size(), 10u);
  const auto images = named(picture, "image");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_THAT(images[0]->attributes.at("href"),
              testing::StartsWith("data:image/png;base64,iVBORw0KGgo"));
  EXPECT_THAT(with_id(picture, "legend-title")->text,
              testing::HasSubstr("lines are left out"));
  EXPECT_LT(picture.bytes, 3u << 20);

  // The last segment lies on top, each pixel in the band at its centre.
  const std::string href = images[0]->attributes.at("href");
  std::string error;
  const std::optional<Image> image =
      read_png(from_base64(href.substr(href.find(',') + 1)), &error);
  ASSERT_TRUE(image) << error;
  const double min_x = 0, max_y = 6005, scale = 800 / 6105.0;
  EXPECT_EQ(image->width, std::ceil(3049 * scale));
  EXPECT_EQ(image->height, 800);
  for (int j = 0; j < 10; ++j) {
    const int px = static_cast<int>((3024 - min_x) * scale);
    const int py =
        static_cast<int>((max_y - (6001.5 - (j + 0.5) * 10)) * scale);
    const double x = min_x + (px + 0.5) / scale, y = max_y - (py + 0.5) / scale;
    const double band = (5998 + 7 * (x - 2999) / 50 - y) / 10;
    if (std::fabs(band - std::round(band)) < 0.01) continue;
    const uint8_t* rgb = &image->rgb[(static_cast<size_t>(py) * image->width +
                                      static_cast<size_t>(px)) *
                                     3];
    char seen[8];
    std::snprintf(seen, sizeof seen, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(seen, hex_color(plan_color(plan, static_cast<int32_t>(band))))
        << "band " << band;
  }
}

}  // namespace
