#include "outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A path as text: "closed 0 1 2r 3" (segment 2 runs B to A along it).
std::string describe(const Outlines& o, const Path& p) {
  std::string text = p.closed ? "closed" : "open";
  for (size_t i = 0; i < p.count; ++i) {
    const uint32_t s = o.order[p.first + i];
    text += " " + std::to_string(s) + (o.reversed[s] ? "r" : "");
  }
  return text;
}

std::vector<std::string> describe(const Outlines& o) {
  std::vector<std::string> texts;
  for (const Path& p : o.paths) texts.push_back(describe(o, p));
  if (!o.loose.empty()) {
    std::string loose = "loose";
    for (const uint32_t s : o.loose) loose += " " + std::to_string(s);
    texts.push_back(loose);
  }
  return texts;
}

using Drawing = std::vector<Segment>;

TEST(JoinOutlines, Drawings) {
  const struct {
    const char* name;
    Drawing segments;
    std::vector<std::string> paths;
  } cases[] = {
      {"square in order",
       {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}},
       {"closed 0 1 2 3"}},
      {"square reversed and shuffled: direction from the lowest segment",
       {{1, 1, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 1}},
       {"closed 0 2 1 3"}},
      {"lowest segment drawn against the rest",
       {{1, 0, 0, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}},
       {"closed 0 3r 2r 1r"}},
      {"open path drawn both ways",
       {{2, 0, 1, 0}, {0, 0, 1, 0}, {2, 0, 3, 0}},
       {"open 2r 0 1r"}},
      {"a chain: through points where two meet",
       {{1, 0, 2, 0}, {0, 0, 1, 0}, {3, 0, 2, 0}},
       {"open 1 0 2r"}},
      {"T junction: three paths",
       {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 1, 1}},
       {"open 0", "open 1", "open 2"}},
      {"two squares sharing an edge: the edge and two open paths",
       {{0, 0, 1, 0},
        {1, 0, 1, 1},
        {1, 1, 0, 1},
        {0, 1, 0, 0},
        {1, 0, 2, 0},
        {2, 0, 2, 1},
        {2, 1, 1, 1}},
       {"open 2 3 0", "open 1", "open 4 5 6"}},
      {"figure eight: four meet in the middle",
       {{0, 0, 1, 1},
        {1, 1, 2, 0},
        {2, 0, 2, 2},
        {2, 2, 1, 1},
        {1, 1, 0, 2},
        {0, 2, 0, 0}},
       {"open 4 5 0", "open 1 2 3"}},
      {"zero-length segment: loose, and no junction",
       {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}},
       {"open 0 2", "loose 1"}},
      {"a segment drawn twice is a closed outline of two",
       {{0, 0, 1, 0}, {1, 0, 0, 0}},
       {"closed 0 1"}},
      {"not finite: loose",
       {{0, 0, INFINITY, 0}, {0, 0, 1, 0}},
       {"open 1", "loose 0"}},
      {"computed points within the tolerance join",
       {{0, 0, 1, 0},
        {1 + 1e-12, 0, 1, 1},
        {1, 1 - 1e-12, 0, 1},
        {0, 1, 0, 1e-13}},
       {"closed 0 1 2 3"}},
      {"points 1e-7 of the drawing apart stay apart",
       {{0, 0, 1, 0}, {1 + 1.5e-7, 0, 1, 1}},
       {"open 0", "open 1"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(join_outlines(c.segments)), c.paths) << c.name;
}

TEST(JoinOutlines, JoinedPointsAreTheFirstDrawn) {
  const Drawing square = {
      {0, 0, 1, 0}, {1 + 1e-12, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1e-13}};
  const Outlines o = join_outlines(square);
  ASSERT_EQ(o.paths.size(), 1u);
  ASSERT_EQ(o.points.size(), 5u);
  EXPECT_EQ(o.points[1].x, 1.0);
  EXPECT_EQ(o.points[4].y, 0.0);
  EXPECT_GT(twice_signed_area(o, o.paths[0]), 0);
  EXPECT_NEAR(twice_signed_area(o, o.paths[0]), 2, 1e-9);
}

// Far from the origin the tolerance is still the drawing's, not the
// coordinates' size.
TEST(JoinOutlines, ToleranceIsTheDrawingsSize) {
  const Drawing far = {{1e6, 1e6, 1e6 + 100, 1e6}};
  EXPECT_DOUBLE_EQ(coincidence_tolerance(far), 1e-7);
  EXPECT_EQ(coincidence_tolerance({{5, 5, 5, 5}}), 0);
  EXPECT_EQ(coincidence_tolerance({}), 0);
}

// A million segments of one closed outline, shuffled: one path, joined in
// well under the time a quadratic join would need.
TEST(JoinOutlines, MillionSegmentOutline) {
  constexpr uint32_t n = 1000000;
  Drawing segments(n);
  const double step = 2 * M_PI / n;
  for (uint32_t i = 0; i < n; ++i) {
    // Each point computed twice, as a host would: within rounding.
    const double a0 = i * step, a1 = (i + 1) % n * step;
    segments[i] = {1000 * std::cos(a0), 1000 * std::sin(a0),
                   1000 * std::cos(a1), 1000 * std::sin(a1)};
  }
  // A fixed shuffle, some drawn backwards.
  uint64_t seed = 12345;
  for (uint32_t i = n - 1; i > 0; --i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    std::swap(segments[i], segments[(seed >> 33) % (i + 1)]);
    if (seed >> 63) {
      Segment& s = segments[i];
      s = {s.bx, s.by, s.ax, s.ay};
    }
  }
  // The processor time it takes, not the time passed: on a busy machine
  // the test may wait far longer than it works.
  const std::clock_t start = std::clock();
  const Outlines o = join_outlines(segments);
  const double seconds =
      static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  ASSERT_EQ(o.paths.size(), 1u);
  EXPECT_TRUE(o.paths[0].closed);
  EXPECT_EQ(o.paths[0].count, n);
  EXPECT_TRUE(o.loose.empty());
  // About 0.3 s optimised; sanitized builds are some ten times slower.
  EXPECT_LT(seconds, 20);
}

}  // namespace
