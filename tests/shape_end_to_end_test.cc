// The shape options as the host sees them: the records written for
// outlines, and the preview's word on what was found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

// Drawn as a user would: not in order, one edge backwards.
const char kSquare[] =
    "hd\r\n 100 0 100 100\r\n 0 0 100 0\r\n 0 100 100 100\r\n"
    " 0 100 0 0\r\n";

TEST(ShapeOptions, OutsideASquareTheCornersAreMitred) {
  const HostRun run = run_host(kSquare, {"n2", "h20", "--side=outside"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_output, "");
  const std::vector<std::string> lines = lines_of(*run.exchange_file);
  ASSERT_EQ(lines.size(), 16u);
  // The first segment drawn leads: (100, 0) up to (100, 100), banded to its
  // right, outward; then on around the square.
  EXPECT_EQ(lines[0], "lc10 5658198");
  EXPECT_EQ(lines[1],
            "sl 100.000000 0.000000 100.000000 100.000000 110.000000 "
            "110.000000 110.000000 -10.000000");
  EXPECT_EQ(lines[2], "lc10 16777215");
  EXPECT_EQ(lines[3],
            "sl 110.000000 -10.000000 110.000000 110.000000 120.000000 "
            "120.000000 120.000000 -20.000000");
  EXPECT_EQ(lines[5],
            "sl 100.000000 100.000000 0.000000 100.000000 -10.000000 "
            "110.000000 110.000000 110.000000");
}

TEST(ShapeOptions, NearlyVerticalLinesBandOnTheSameSide) {
  // Apart, each a path of its own: left of each one's direction.
  const HostRun run = run_host(" 0 0 0.001 100\r\n 10 0 9.999 100\r\n",
                               {"n1", "h5", "--side=left"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::vector<std::string> lines = lines_of(*run.exchange_file);
  ASSERT_EQ(lines.size(), 4u);
  for (const size_t band : {1, 3}) {
    double x[4], y[4];
    ASSERT_EQ(
        std::sscanf(lines[band].c_str(), "sl %lf %lf %lf %lf %lf %lf %lf %lf",
                    &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]),
        8);
    EXPECT_LT(x[2], x[1]);
    EXPECT_LT(x[3], x[0]);
  }
}

TEST(ShapeOptions, FillCutsTheSquareIntoBands) {
  const HostRun run = run_host(kSquare, {"n2", "--fill"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(*run.exchange_file,
            "lc10 5658198\r\n"
            "sl 0.000000 100.000000 100.000000 100.000000 100.000000 "
            "50.000000 0.000000 50.000000\r\n"
            "lc10 16777215\r\n"
            "sl 0.000000 50.000000 100.000000 50.000000 100.000000 0.000000 "
            "0.000000 0.000000\r\n");
  // At 0 degrees the first band is at the left.
  const HostRun across = run_host(kSquare, {"n2", "--fill", "--angle=0"});
  EXPECT_EQ(lines_of(*across.exchange_file)[1],
            "sl 0.000000 0.000000 0.000000 100.000000 50.000000 100.000000 "
            "50.000000 0.000000");
}

// The gradient options colour the new modes' bands as they colour the
// segments' own: band j has band j's colour.
TEST(ShapeOptions, GradientsApply) {
  const std::vector<std::vector<std::string>> gradients = {
      {"s255", "e16711680", "--blend=oklab"},
      {"--colors=#1d4ed8,#f5f5f5@30,#dc2626", "--ease=in-out"},
      {"--mirror", "--reverse"}};
  for (const auto& gradient : gradients) {
    SCOPED_TRACE(testing::PrintToString(gradient));
    std::vector<std::string> args = {"n5", "h20"};
    args.insert(args.end(), gradient.begin(), gradient.end());
    const std::vector<std::string> plain =
        lines_of(*run_host(" 0 0 100 0\r\n", args).exchange_file);
    for (const char* mode : {"--fill", "--side=inside"}) {
      std::vector<std::string> with_mode = args;
      with_mode.push_back(mode);
      const std::vector<std::string> lines =
          lines_of(*run_host(kSquare, with_mode).exchange_file);
      // The square's first five records are bands 0 to 4 in both modes.
      ASSERT_GE(lines.size(), 10u) << mode;
      for (size_t j = 0; j < 5; ++j) EXPECT_EQ(lines[2 * j], plain[2 * j]);
    }
  }
}

// Paths that are not closed keep, under --fill, the bands they have
// without it.
TEST(ShapeOptions, OpenPathsKeepTheirBandsUnderFill) {
  const char open[] = " 200 0 300 0\r\n 300 0 300 50\r\n";
  const HostRun filled =
      run_host(std::string(kSquare) + open, {"n3", "h30", "--fill"});
  const HostRun plain = run_host(open, {"n3", "h30"});
  ASSERT_EQ(filled.exit_status, 0) << filled.standard_error;
  const std::string& all = *filled.exchange_file;
  ASSERT_GE(all.size(), plain.exchange_file->size());
  EXPECT_EQ(all.substr(all.size() - plain.exchange_file->size()),
            *plain.exchange_file);
}

// A segment drawn there and back closes an outline of no area: --fill has
// nothing to fill there and keeps its bands rather than drop its records.
TEST(ShapeOptions, AnOutlineOfNoAreaKeepsItsBandsUnderFill) {
  const char kThereAndBack[] = " 0 0 10 0\r\n 10 0 0 0\r\n";
  const HostRun filled = run_host(kThereAndBack, {"n2", "h10", "--fill"});
  ASSERT_EQ(filled.exit_status, 0) << filled.standard_error;
  EXPECT_EQ(*filled.exchange_file,
            *run_host(kThereAndBack, {"n2", "h10"}).exchange_file);
  const HostRun beside =
      run_host(std::string(kSquare) + " 200 0 210 0\r\n 210 0 200 0\r\n",
               {"n2", "h10", "--fill"});
  EXPECT_EQ(lines_of(*beside.exchange_file).size(), 4u + 8u);
}

// Bands beyond the numbers a coordinate can hold are refused, by the run
// and the preview alike, rather than written as "inf" or as no bands; the
// message names a record by its line, after a line that is no record.
TEST(ShapeOptions, BandsBeyondTheNumbersAreRefused) {
  const std::string huge =
      "lc1\r\n -1.7e308 0 1.7e308 0\r\n 1.7e308 0 1.7e308 1e308\r\n"
      " 1.7e308 1e308 -1.7e308 1e308\r\n -1.7e308 1e308 -1.7e308 0\r\n";
  const std::string lone = "lc1\r\n 0 0 1 1\r\n -1.7e308 0 1.7e308 0\r\n";
  const struct {
    std::string drawing;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {huge,
       {"--fill", "--angle=45"},
       "the outline through line 2 is too large to fill (its extent across "
       "the bands is beyond the numbers a coordinate can hold): "
       "\" -1.7e308 0 1.7e308 0\""},
      {huge,
       {"--side=outside"},
       "the outline through line 2 gives bands whose corners are beyond the "
       "numbers a coordinate can hold: \" -1.7e308 0 1.7e308 0\""},
      {lone,
       {"--side=left"},
       "line 3 gives bands whose corners are beyond the numbers a coordinate "
       "can hold: \" -1.7e308 0 1.7e308 0\""},
  };
  for (const auto& c : cases)
    for (const bool preview : {false, true}) {
      std::vector<std::string> args = c.args;
      if (preview) args.push_back("--preview=p.svg");
      SCOPED_TRACE(testing::PrintToString(args));
      const HostRun run = run_host(c.drawing, args);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_THAT(run.standard_error, testing::HasSubstr(c.says));
      EXPECT_EQ(*run.exchange_file, c.drawing);
    }
}

TEST(ShapeOptions, AngleWithoutFillTouchesNothing) {
  const HostRun run = run_host(kSquare, {"--angle=30"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.standard_error, testing::HasSubstr("add --fill"));
  EXPECT_EQ(*run.exchange_file, kSquare);
}

// The preview counts what was found and names the mode.
TEST(ShapeOptions, PreviewSummaryNamesModeAndCounts) {
  const std::string drawing = std::string(kSquare) +
                              " 20 20 80 20\r\n 80 20 50 60\r\n 50 60 20 20\r\n"
                              " 200 0 300 0\r\n";
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--fill", "--angle=300", "--blend=oklab"},
       "8 line records -> 2 closed outlines (1 hole), 1 open path; 20 bands, "
       "each band 50 units deep on the open paths"},
      {{"--fill", "--angle=300"}, "filled at 300 degrees"},
      {{"--fill"}, "h sets only the open paths' bands"},
      {{"--side=inside"}, "inside each outline"},
      {{"--side=right", "--fill"},
       "open paths banded on the right of each path"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--preview", "p.svg"});
    const HostRun run = run_host(drawing, args);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_THAT(run.standard_output, testing::HasSubstr(c.says));
    EXPECT_EQ(*run.exchange_file, drawing) << "a preview changes nothing";
  }
}

// Outlines with computed corners, some nested, some open, every mode: the
// Windows build writes the bytes the Linux build writes (the geometry uses
// no library sine and the same rounding on both).
TEST(ShapeOptions, SameBytesAsTheLinuxBuild) {
  const char* reference = std::getenv("GRADBANDS_REFERENCE_EXE");
  if (!testing_windows_build() || !reference)
    GTEST_SKIP() << "compares the Windows build with GRADBANDS_REFERENCE_EXE";
  HostOptions linux_build;
  linux_build.command = {reference};
  std::mt19937_64 rng(20261224);
  std::uniform_real_distribution<double> radius(20, 60);
  std::string drawing = "hq\r\n";
  char line[200];
  for (int k = 0; k < 12; ++k) {
    const double cx = 150.0 * (k % 4), cy = 150.0 * (k / 4);
    const int n = 5 + k * 3;
    for (double scale : {1.0, 0.4}) {
      double x0 = 0, y0 = 0, px = 0, py = 0;
      for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n, r = scale * radius(rng);
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) x0 = x, y0 = y;
        if (i == n) x = x0, y = y0;
        if (i > 0 && !(k % 3 == 2 && i == n)) {
          std::snprintf(line, sizeof line, " %.17g %.17g %.17g %.17g\r\n", px,
                        py, x, y);
          drawing += line;
        }
        px = x, py = y;
      }
    }
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"n7", "h30", "--side=outside"},
        {"n9", "h400", "--side=inside"},
        {"n5", "h20", "--side=left", "--blend=oklab"},
        {"n11", "--fill", "--angle=300"},
        {"n6", "--fill", "--angle=33.3", "--side=right"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun windows = run_host(drawing, args);
    const HostRun linux = run_host(drawing, args, linux_build);
    ASSERT_EQ(linux.exit_status, 0) << linux.standard_error;
    ASSERT_EQ(windows.exit_status, 0) << windows.standard_error;
    EXPECT_TRUE(windows.exchange_file == linux.exchange_file);
  }
}

}  // namespace
