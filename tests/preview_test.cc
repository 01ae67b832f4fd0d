#include "preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "band_output.h"
#include "xml_reader.h"

namespace {

TEST(SvgColor, LowByteIsRed) {
  const struct {
    int32_t packed;
    const char* color;
  } cases[] = {
      {0x0000FF, "#ff0000"}, {0x00FF00, "#00ff00"},  {0xFF0000, "#0000ff"},
      {5658198, "#565656"},  {0x123456, "#563412"},  {-1, "#ffffff"},
      {16777216, "#000000"}, {INT32_MIN, "#000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svg_color(c.packed), c.color) << c.packed;
}

struct Picture {
  std::vector<XmlElement> elements;
  uint64_t left_out;
};

Picture preview_of(const std::vector<Segment>& segments,
                   const Settings& settings) {
  std::string svg;
  const uint64_t left_out =
      write_preview(segments, make_plan(settings),
                    [&](std::string_view block) { svg += block; });
  std::string error;
  auto elements = read_xml(svg, &error);
  EXPECT_TRUE(elements) << error;
  return {elements ? *elements : std::vector<XmlElement>{}, left_out};
}

std::vector<const XmlElement*> named(const Picture& picture,
                                     const std::string& name) {
  std::vector<const XmlElement*> found;
  for (const XmlElement& e : picture.elements)
    if (e.name == name) found.push_back(&e);
  return found;
}

// The polygons are the run's bands: same order, colours and corner texts.
TEST(Preview, PolygonsMatchTheRecordsARunWrites) {
  const std::vector<Segment> segments = {
      {0, 0, 100, 0}, {-3.25, 7, 12.5, -0.3}, {0, 0.3, 10, 0.3}};
  Settings settings;
  settings.band_count = 7;
  settings.total_height = -45;
  settings.start_color = 0x0000FF;
  settings.end_color = 0x00FF00;

  std::string run;
  write_bands(segments, make_plan(settings),
              [&](std::string_view block) { run += block; });
  std::vector<std::string> colors, points;
  std::istringstream lines(run);
  for (std::string line; std::getline(lines, line);) {
    line.pop_back();  // CR
    std::istringstream words(line);
    std::string kind, w[8];
    words >> kind;
    if (kind == "lc10") {
      int32_t packed;
      words >> packed;
      colors.push_back(svg_color(packed));
    } else {
      for (std::string& word : w) words >> word;
      points.push_back(w[0] + "," + w[1] + " " + w[2] + "," + w[3] + " " +
                       w[4] + "," + w[5] + " " + w[6] + "," + w[7]);
    }
  }

  const Picture picture = preview_of(segments, settings);
  const auto polygons = named(picture, "polygon");
  ASSERT_EQ(polygons.size(), 21u);
  for (size_t i = 0; i < polygons.size(); ++i) {
    EXPECT_EQ(polygons[i]->attributes.at("fill"), colors[i]) << i;
    EXPECT_EQ(polygons[i]->attributes.at("points"), points[i]) << i;
  }
  EXPECT_EQ(named(picture, "line").size(), 3u);
  EXPECT_EQ(picture.left_out, 0u);
  EXPECT_EQ(named(picture, "svg").at(0)->attributes.count("viewBox"), 1u);
  // The legend: the band count and both colours.
  bool count_shown = false;
  for (const XmlElement* text : named(picture, "text"))
    count_shown |= text->text == "7 bands:";
  EXPECT_TRUE(count_shown);
  std::map<std::string, std::string> swatches;
  for (const XmlElement* rect : named(picture, "rect"))
    swatches[rect->attributes.at("id")] = rect->attributes.at("fill");
  // The first band's colour, the last band's as the ramp really ends, and
  // the end colour asked for, which the ramp does not reach.
  const ColorRamp ramp = prepare_ramp(0x0000FF, 0x00FF00, 7);
  EXPECT_EQ(swatches["start-swatch"], "#ff0000");
  EXPECT_EQ(swatches["last-swatch"], svg_color(band_color(ramp, 6)));
  EXPECT_NE(swatches["last-swatch"], "#00ff00");
  EXPECT_EQ(swatches["end-swatch"], "#00ff00");
}

double number(const XmlElement* e, const char* name) {
  return std::stod(e->attributes.at(name));
}

// Pixels keep the viewBox's proportions for any drawing, and the
// segments' stroke never covers a thin band.
TEST(Preview, PictureKeepsItsProportionsAndThinBandsShow) {
  const struct {
    Segment segment;
    int32_t bands;
    double height;
  } cases[] = {
      {{0, 0, 100, 0}, 5, 10},     // wide
      {{0, 0, 1, 0}, 20, 100000},  // very tall
      {{0, 0, 1000, 0}, 10, 1},    // bands far thinner than the drawing
      {{0, 5000, 10, 0}, 3, -30},  // steep, upward
  };
  for (const auto& c : cases) {
    Settings settings;
    settings.band_count = c.bands;
    settings.total_height = c.height;
    const Picture picture = preview_of({c.segment}, settings);
    const XmlElement* svg = named(picture, "svg").at(0);
    std::istringstream box(svg->attributes.at("viewBox"));
    double x, y, w, h;
    box >> x >> y >> w >> h;
    EXPECT_NEAR(number(svg, "width") / number(svg, "height"), w / h,
                1e-3 * w / h)
        << svg->attributes.at("viewBox");
    EXPECT_NEAR(std::max(number(svg, "width"), number(svg, "height")), 800,
                1e-3);
    const XmlElement* background = named(picture, "rect").at(0);
    EXPECT_EQ(number(background, "height"), h);
    for (const XmlElement* g : named(picture, "g")) {
      if (g->attributes.count("id") && g->attributes.at("id") == "segments") {
        EXPECT_LE(number(g, "stroke-width"),
                  std::fabs(c.height / c.bands) / 4 + 1e-6);
      }
    }
  }
}

TEST(Preview, ViewBoxHoldsTheDrawingWithYUp) {
  Settings settings;
  settings.band_count = 2;
  settings.total_height = 10;
  const Picture picture = preview_of({{0, 0, 100, 50}}, settings);
  std::istringstream box(named(picture, "svg").at(0)->attributes.at("viewBox"));
  double x, y, w, h;
  box >> x >> y >> w >> h;
  // Drawing x 0..100 and y -10..50; in SVG units y is negated.
  EXPECT_LT(x, 0);
  EXPECT_GT(x + w, 100);
  EXPECT_LT(y, -50);
  EXPECT_GT(y + h, 10);
  EXPECT_EQ(named(picture, "g").at(0)->attributes.at("transform"),
            "scale(1,-1)");
}

TEST(Preview, BandsThatAreNotFiniteAreLeftOutAndCounted) {
  Settings settings;
  settings.band_count = 3;
  const Picture picture =
      preview_of({{0, 0, 1, 1}, {HUGE_VAL, 0, 1, 1}, {0, NAN, 1, 1}}, settings);
  EXPECT_EQ(named(picture, "polygon").size(), 3u);
  EXPECT_EQ(picture.left_out, 6u);
  EXPECT_EQ(named(picture, "line").size(), 1u);
}

TEST(Preview, EmptyDrawingIsStillAPicture) {
  const Picture picture = preview_of({}, Settings());
  EXPECT_EQ(named(picture, "polygon").size(), 0u);
  EXPECT_EQ(named(picture, "svg").size(), 1u);
}

}  // namespace
