// The program as the host sees it: bytes of the exchange file in, bytes out,
// exit status and message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "fake_host.h"

namespace {

const char kSixLines[] =
    "lc10 5658198\r\n"
    "sl 0.000000 0.000000 100.000000 0.000000 100.000000 -10.000000 "
    "0.000000 -10.000000\r\n"
    "lc10 11184810\r\n"
    "sl 0.000000 -10.000000 100.000000 -10.000000 100.000000 -20.000000 "
    "0.000000 -20.000000\r\n"
    "lc10 16711422\r\n"
    "sl 0.000000 -20.000000 100.000000 -20.000000 100.000000 -30.000000 "
    "0.000000 -30.000000\r\n";

void expect_success(const HostRun& run) {
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(run.other_files.empty())
      << testing::PrintToString(run.other_files);
}

// Whatever the input's line ends, dropped lines and stray bytes, one
// segment with n3 h30 gives the same six lines.
TEST(EndToEnd, SixLineExample) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> args;
  } cases[] = {
      {"as the host writes it", "hd\r\n 0 0 100 0\r\n", {"n3", "h30"}},
      {"LF only", "hd\n 0 0 100 0\n", {"N3", "H30"}},
      {"no final line end", "hd\r\n 0 0 100 0", {"N3", "H30"}},
      {"an empty last line", "hd\n 0 0 100 0\r\n\n", {"N3", "H30"}},
      {"a tab is not a record", "\t0 0 1 1\n 0 0 100 0", {"N3", "H30"}},
      // In a text-mode read 0x1A would end the file before the record.
      {"control and high bytes are data",
       "\x1a\xe5\x9b\xb3\r\n 0 0 100 0 \xff\x1a\r\n",
       {"n3", "h30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun run = run_host(c.input, c.args);
    expect_success(run);
    EXPECT_EQ(run.exchange_file, kSixLines);
  }
}

TEST(EndToEnd, DefaultsGiveFortyLinesPerRecord) {
  const HostRun run = run_host("x\n 0 0 100 0\nbox 1 2\n 1 2 3 4 5\n\n", {});
  expect_success(run);
  const std::vector<std::string> lines = lines_of(*run.exchange_file);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[0], "lc10 5658198");
  EXPECT_EQ(lines[38], "lc10 15658734");
  EXPECT_EQ(lines[39],
            "sl 0.000000 -950.000000 100.000000 -950.000000 100.000000 "
            "-1000.000000 0.000000 -1000.000000");
  // The second record starts after every band of the first.
  EXPECT_EQ(lines[40], "lc10 5658198");
  EXPECT_EQ(lines[41],
            "sl 1.000000 2.000000 3.000000 4.000000 3.000000 -46.000000 "
            "1.000000 -48.000000");
}

// An empty result would delete the user's whole selection: a file without
// any line record is left as it is.
TEST(EndToEnd, WithoutLineRecordsTheFileIsLeftAlone) {
  const struct {
    std::string input;
    const char* says;
  } cases[] = {
      {"", "there is no line record"},
      {"\n", "there is no line record"},
      {"box\r\nlc10 1\r\n\t1 2 3 4\r\n", "would delete the whole selection"},
      {"# c\r\ntext 1 1 \"x\"\r\n", "there is no line record"},
      // " 0 0 1 1" saved as UTF-16: a NUL after every character.
      {std::string("\xff\xfe \0"
                   "0\0 \0"
                   "0\0 \0"
                   "1\0 \0"
                   "1\0\r\0\n\0",
                   20),
       "looks like UTF-16 or binary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    expect_unchanged(run_host(c.input, {"n3"}), 1, c.input, c.says);
  }
}

// A text editor's UTF-8 signature does not hide the first record.
TEST(EndToEnd, AByteOrderMarkIsSkipped) {
  const HostRun run = run_host("\xEF\xBB\xBF 0 0 100 0\r\n", {"n3", "h30"});
  expect_success(run);
  EXPECT_EQ(run.exchange_file, kSixLines);
}

// The gradient options change nothing where they have nothing to change:
// horizontal segments lie across themselves already.
TEST(GradientOptions, HorizontalBandsAreTheSameAcross) {
  const std::string input = "hd\r\n 0 0 100 0\r\n 7 -3 -20 -3\r\n";
  const HostRun plain = run_host(input, {"n5", "h40"});
  const HostRun across = run_host(input, {"n5", "h40", "--perpendicular"});
  expect_success(across);
  EXPECT_EQ(across.exchange_file, plain.exchange_file);
  // s#rrggbb is the decimal colour it names.
  EXPECT_EQ(run_host(input, {"n5", "s#ff0000", "e#0000ff"}).exchange_file,
            run_host(input, {"n5", "s255", "e16711680"}).exchange_file);
}

TEST(GradientOptions, EndsOnTheEndColourAndAcrossVerticals) {
  const HostRun run = run_host(
      " 0 0 0 300\r\n",
      {"n2", "h60", "--perpendicular", "--blend=rgb", "s255", "e16711680"});
  expect_success(run);
  EXPECT_EQ(run.exchange_file,
            "lc10 255\r\n"
            "sl 0.000000 0.000000 0.000000 300.000000 30.000000 300.000000 "
            "30.000000 0.000000\r\n"
            "lc10 16711680\r\n"
            "sl 30.000000 0.000000 30.000000 300.000000 60.000000 300.000000 "
            "60.000000 0.000000\r\n");
}

TEST(GradientOptions, BadValuesAreUsageErrors) {
  const std::string original = " 0 0 100 0\r\n";
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--blend=hsv"}, "--blend takes steps, rgb or oklab"},
      {{"--colors=255"}, "2 to 16 colours, not 1"},
      {{"--colors=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
       "2 to 16 colours, not 17"},
      {{"s#ff00zz"}, "#rrggbb"},
      {{"--colors=0,255", "s5"}, "leave out the s and e settings"},
      {{"--colors=0,255,65280", "--blend=steps"}, "--blend=steps"},
      {{"--blend=oklab", "s-1"}, "outside 0 to 16777215"},
      {{"--colors=4294967296,0"},
       "\"4294967296\" is out of range (-2147483648 to 2147483647)"},
      {{"--colors=16777216,0"},
       "16777216 is outside 0 to 16777215, which the rgb blend needs"},
      {{"n2", "--colors=#000,#fff,#f00"}, "need at least 3 bands"},
      {{"--colors=#000,#fff@60,#f00@50"}, "positions must not go backwards"},
      {{"--ease=fast"}, "--ease takes linear, in, out or in-out"},
      {{"--ease=in", "--blend=steps"}, "--ease needs --blend=rgb"},
      {{"sbleu"}, "the nearest is \"blue\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    expect_unchanged(run_host(original, c.args), 2, original, c.says);
  }
}

// The colour records of a run on one segment, in order.
std::vector<std::string> colour_records(const std::string& exchange_file) {
  std::vector<std::string> records;
  for (size_t at = exchange_file.find("lc10 "); at != std::string::npos;
       at = exchange_file.find("lc10 ", at + 1))
    records.push_back(
        exchange_file.substr(at + 5, exchange_file.find('\r', at) - at - 5));
  return records;
}

TEST(GradientOptions, StopsMirrorReverseAndEase) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> colours;
  } cases[] = {
      // The middle stop lands on band 3 of 0 to 5, exactly #f5f5f5.
      {{"n6", "--colors=#1d4ed8,#f5f5f5,#dc2626"},
       {"14175773", "14845541", "15449517", "16119285", "9342697", "2500316"}},
      {{"n4", "--colors=red,white@25,#00f"},
       {"255", "16777215", "16744576", "16711680"}},
      {{"n5", "/MIRROR", "s#000", "e#fff", "--blend=rgb"},
       {"0", "8421504", "16777215", "8421504", "0"}},
      // Steps from the end colour, whole steps of 127 toward the start.
      {{"n3", "--reverse", "sred", "eblue"}, {"16711680", "8388735", "65790"}},
      {{"n3", "--ease=in", "s#000", "e#fff"}, {"0", "5263440", "16777215"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const HostRun run = run_host(" 0 0 100 0\r\n", c.args);
    expect_success(run);
    EXPECT_EQ(colour_records(run.exchange_file.value_or("")), c.colours);
  }
}

TEST(EndToEnd, OneBandIsTheStartColour) {
  const HostRun run = run_host(" 0 0 100 0\n", {"n1", "s123", "e456", "h7"});
  expect_success(run);
  EXPECT_EQ(run.exchange_file,
            "lc10 123\r\n"
            "sl 0.000000 0.000000 100.000000 0.000000 100.000000 -7.000000 "
            "0.000000 -7.000000\r\n");
}

TEST(EndToEnd, BadSettingsTouchNothing) {
  const std::string original = "hd\r\n 0 0 100 0\r\n";
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"n0"}, "band count"},
      {{"n-5"}, "band count"},
      {{"n5", "n0"}, "band count"},
      {{"nx"}, "\"nx\""},
      {{"h"}, "\"h\""},
      {{"height500"}, "\"height500\""},
      {{"s99999999999"}, "out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    expect_unchanged(run_host(original, c.args), 2, original, c.says);
  }
  // A missing file is not even looked at.
  const HostRun no_file = run_host(std::nullopt, {"n0"});
  expect_unchanged(no_file, 2, std::nullopt, "band count");
  EXPECT_THAT(no_file.standard_error,
              testing::Not(testing::HasSubstr("left unchanged")));
}

TEST(EndToEnd, MalformedRecordStopsBeforeWriting) {
  const struct {
    std::string input;
    const char* says;
  } cases[] = {
      {" 0 0 100 0\r\nhd\r\n \r\n", "line 3 "},
      {" 0 0 100 0\n 1 2 3\n", "line 2 "},
      {" 1 2 3 x\n", "\" 1 2 3 x\""},
      {" 1 2 3 1e999\n", "out of range"},
      // C's words for no finite number: the host cannot hold them.
      {" 0 0 1 1\n nan 0 1 1\n",
       "line 2 is not a valid line record (field 1 \"nan\" is not a number)"},
      {" 0 0 -NaN 1\n", "field 3 \"-NaN\" is not a number"},
      {" 0 0 inf 1\n", "field 3 \"inf\" is out of range"},
      {" 0 -Infinity 1 1\n", "out of range"},
      // UTF-16 without its byte order mark.
      {std::string(" \0000\000 \0000\000 \0001\000 \0001\000\r\000\n\000", 20),
       "it holds NUL bytes, so the file looks like UTF-16"},
      {" 1  2 3 4\n", "two spaces in a row make an empty field 2"},
      {" 1\t2\t3\t4\n", "fields are separated by spaces, not tabs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    expect_unchanged(run_host(c.input, {"n3"}), 1, c.input, c.says);
  }
}

// Each failure names its real cause, in one line, and says the file was
// left unchanged only when there is a file and it was.
struct CauseCase {
  const char* name;
  // Why the case cannot be set up here, or null.
  std::function<const char*()> cannot_run;
  std::vector<std::string> args;
  std::function<HostOptions()> options;
  const char* says;
};

const char* posix_only() {
  return testing_windows_build()
             ? "not for the Windows build under Wine: Linux file modes"
             : nullptr;
}

HostOptions read_only_dir() {
  HostOptions options;
  options.read_only_dir = true;
  return options;
}

const CauseCase kCauses[] = {
    {"read_only_file",
     [] { return static_cast<const char*>(nullptr); },
     {},
     [] {
       HostOptions options;
       options.read_only_exchange_file = true;
       return options;
     },
     "\"jwc_temp.txt\" is read-only"},
    {"directory_not_writable",
     posix_only,
     {},
     read_only_dir,
     "cannot replace \"jwc_temp.txt\": its directory is not writable (the "
     "file itself may be)"},
    {"disk_full",
     [] {
       if (const char* why = posix_only()) return why;
       return strace_injecting("pwrite64:error=ENOSPC:when=1").empty()
                  ? "strace is not installed"
                  : nullptr;
     },
     {},
     [] {
       HostOptions options;
       options.prefix = strace_injecting("pwrite64:error=ENOSPC:when=1");
       return options;
     },
     "cannot write the new \"jwc_temp.txt\": the disk is full"},
    {"preview_in_a_missing_directory",
     [] { return static_cast<const char*>(nullptr); },
     {"--preview", "pictures/p.svg"},
     [] { return HostOptions(); },
     "cannot write the preview \"pictures/p.svg\": its directory does not "
     "exist"},
    {"preview_in_a_read_only_directory",
     posix_only,
     {"--preview", "p.svg"},
     read_only_dir,
     "cannot replace the preview \"p.svg\": its directory is not writable"},
    {"preview_name_with_a_line_break",
     [] { return static_cast<const char*>(nullptr); },
     {"--preview", "a\nb/p.svg"},
     [] { return HostOptions(); },
     "the preview \"a\\x0ab/p.svg\""},
};

// Shown by its name in test listings, not as bytes.
void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }

class Messages : public testing::TestWithParam<CauseCase> {};

TEST_P(Messages, NameTheRealCause) {
  const CauseCase& c = GetParam();
  if (const char* why = c.cannot_run()) GTEST_SKIP() << why;
  const std::string original = " 0 0 100 0\n";
  const HostRun run = run_host(original, c.args, c.options());
  if (run.exit_status == 125) GTEST_SKIP() << "cannot become \"nobody\" here";
  expect_unchanged(run, 1, original, c.says);
}

INSTANTIATE_TEST_SUITE_P(Causes, Messages, testing::ValuesIn(kCauses),
                         [](const testing::TestParamInfo<CauseCase>& info) {
                           return std::string(info.param.name);
                         });

// No file: say where it was looked for, and do not call it unchanged.
TEST(MissingFile, SaysWhereItWasLookedForNotUnchanged) {
  using testing::HasSubstr;
  const HostRun missing = run_host(std::nullopt, {});
  expect_unchanged(missing, 1, std::nullopt,
                   "there is no \"jwc_temp.txt\" in \"");
  EXPECT_THAT(missing.standard_error, HasSubstr("host\""));
  EXPECT_THAT(missing.standard_error, testing::Not(HasSubstr("unchanged")));
}

}  // namespace
