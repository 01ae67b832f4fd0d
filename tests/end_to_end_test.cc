// The program as the host sees it: bytes of the exchange file in, bytes out,
// exit status and message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = bytes.find("\r\n", start)) != std::string::npos;
       start = lf + 2)
    lines.push_back(bytes.substr(start, lf - start));
  EXPECT_EQ(start, bytes.size()) << "output must end in CR LF";
  return lines;
}

void expect_success(const HostRun& run) {
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(run.other_files.empty())
      << testing::PrintToString(run.other_files);
}

TEST(EndToEnd, SixLineExample) {
  const HostRun run = run_host("hd\r\n 0 0 100 0\r\n", {"n3", "h30"});
  expect_success(run);
  EXPECT_EQ(run.exchange_file, kSixLines);
}

TEST(EndToEnd, LineEndsOfTheInputDoNotMatter) {
  for (const char* input : {"hd\n 0 0 100 0\n", "hd\r\n 0 0 100 0",
                            "hd\n 0 0 100 0\r\n\n", "\t0 0 1 1\n 0 0 100 0"}) {
    const HostRun run = run_host(input, {"N3", "H30"});
    expect_success(run);
    EXPECT_EQ(run.exchange_file, kSixLines) << input;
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

TEST(EndToEnd, WithoutLineRecordsTheFileIsRewrittenEmpty) {
  for (const char* input : {"", "\n", "box\r\nlc10 1\r\n\t1 2 3 4\r\n"}) {
    const HostRun run = run_host(input, {"n3"});
    expect_success(run);
    EXPECT_EQ(run.exchange_file, "") << input;
  }
}

TEST(EndToEnd, ControlAndHighBytesAreData) {
  // In a text-mode read 0x1A would end the file before the record.
  const HostRun run =
      run_host("\x1a\xe5\x9b\xb3\r\n 0 0 100 0 \xff\x1a\r\n", {"n3", "h30"});
  expect_success(run);
  EXPECT_EQ(run.exchange_file, kSixLines);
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
  expect_unchanged(run_host(std::nullopt, {"n0"}), 2, std::nullopt,
                   "band count");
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
      {" 1  2 3 4\n", "line 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    expect_unchanged(run_host(c.input, {"n3"}), 1, c.input, c.says);
  }
}

// Each failure names its real cause, in one line, and says the file was
// left unchanged only when there is a file and it was.
TEST(Messages, NameTheRealCause) {
  using testing::HasSubstr;
  using testing::Not;
  const std::string original = " 0 0 100 0\n";
  HostOptions read_only_file;
  read_only_file.read_only_exchange_file = true;
  HostOptions read_only_dir;
  read_only_dir.read_only_dir = true;
  HostOptions disk_full;
  disk_full.prefix = strace_injecting("write:error=ENOSPC:when=1");
  const bool posix = !testing_windows_build();
  const struct {
    const char* name;
    bool runs;  // where the case can be set up
    std::optional<std::string> input;
    std::vector<std::string> args;
    HostOptions options;
    const char* says;
  } cases[] = {
      {"read-only file",
       true,
       original,
       {},
       read_only_file,
       "\"jwc_temp.txt\" is read-only"},
      {"directory not writable",
       posix,
       original,
       {},
       read_only_dir,
       "cannot replace \"jwc_temp.txt\": its directory is not writable (the "
       "file itself may be)"},
      {"disk full",
       posix && !disk_full.prefix.empty(),
       original,
       {},
       disk_full,
       "cannot write the new \"jwc_temp.txt\": the disk is full"},
      {"preview in a missing directory",
       true,
       original,
       {"--preview", "pictures/p.svg"},
       {},
       "cannot write the preview \"pictures/p.svg\": its directory does not "
       "exist"},
      {"preview in a read-only directory",
       posix,
       original,
       {"--preview", "p.svg"},
       read_only_dir,
       "cannot replace the preview \"p.svg\": its directory is not writable"},
      {"preview name with a line break",
       true,
       original,
       {"--preview", "a\nb/p.svg"},
       {},
       "the preview \"a\\x0ab/p.svg\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.runs) continue;
    const HostRun run = run_host(c.input, c.args, c.options);
    if (run.exit_status == 125) continue;  // cannot become "nobody" here
    expect_unchanged(run, 1, c.input, c.says);
  }

  // No file: say where it was looked for, and do not call it unchanged.
  const HostRun missing = run_host(std::nullopt, {});
  expect_unchanged(missing, 1, std::nullopt,
                   "there is no \"jwc_temp.txt\" in \"");
  EXPECT_THAT(missing.standard_error, HasSubstr("host\""));
  EXPECT_THAT(missing.standard_error, Not(HasSubstr("unchanged")));
}

}  // namespace
