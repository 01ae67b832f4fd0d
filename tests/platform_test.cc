// What differs between platforms and must not show: argument splitting, file
// replacement rules, line ends and bytes. Run against the Linux build these
// hold trivially; run against the Windows build under Wine they are the
// point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "fake_host.h"

namespace fs = std::filesystem;

namespace {

TEST(Platform, NoWildcardExpansion) {
  const ScopedTempDir dir;
  write_bytes(dir / "jwc_temp.txt", " 0 0 100 0\n");
  write_bytes(dir / "n3", "");  // "*" expanded would read as "n3"
  const HostRun run =
      run_in_dir(dir.path(), with_args(program_command(), {"*"}));
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(count_lines(read_bytes(dir / "jwc_temp.txt")), 40u);  // 20 bands
}

TEST(Platform, ReplacesAnExistingFileRepeatedly) {
  const ScopedTempDir scratch;
  const std::string& dir = scratch.path();
  const std::vector<std::string> command = with_args(program_command(), {"n2"});
  for (int round = 0; round < 3; ++round) {
    write_bytes(dir + "/jwc_temp.txt",
                " 0 0 1 " + std::to_string(round) + "\n");
    const HostRun run = run_in_dir(dir, command);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string expected =
        "lc10 5658198\r\nsl 0.000000 0.000000 1.000000 " +
        std::to_string(round);
    EXPECT_EQ(read_bytes(dir + "/jwc_temp.txt").substr(0, expected.size()),
              expected);
  }
  EXPECT_EQ(directory_names(dir).size(), 1u);
}

// A record quoted in a message: Linux shows its bytes as they are; Windows
// reads them in the system's ANSI code page (Wine takes it from the
// locale it is started in) and writes UTF-8 when redirected, a byte that
// does not decode as \xNN.
TEST(Platform, RecordTextInAMessageIsReadable) {
  const struct {
    const char* name;
    const char* locale;  // for the Windows build
    std::string record;
    std::string shown;
  } cases[] = {
      {"UTF-8 on Linux", nullptr, " 1 \xe5\x9b\xb3 3 4",
       "\" 1 \xe5\x9b\xb3 3 4\""},
      {"code page 932", "ja_JP.UTF-8", " \x90\x7d\x96\xca 1 2 3",
       "field 1 \"\xe5\x9b\xb3\xe9\x9d\xa2\""},  // 図面
      {"half-width kana", "ja_JP.UTF-8", " 1 \xb1 3 4",
       "field 2 \"\xef\xbd\xb1\""},
      {"no character of 932", "ja_JP.UTF-8", " 1 \x80x 3 4",
       "field 2 \"\\x80x\""},
      {"a lead byte cut off", "ja_JP.UTF-8", " 1 2 3 \x90",
       "field 4 \"\\x90\""},
      {"code page 1252", "en_US.UTF-8", " 1 \xe9t\xe9 3 4",
       "field 2 \"\xc3\xa9t\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.locale != nullptr) != testing_windows_build()) continue;
    HostOptions options;
    if (c.locale) options.prefix = {"env", std::string("LC_ALL=") + c.locale};
    const std::string input = "\xe5\x9b\xb3\x1a\r\n" + c.record + "\r\n";
    const HostRun run = run_host(input, {}, options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error, testing::HasSubstr(c.shown));
    EXPECT_EQ(run.exchange_file, input);
  }
}

// The fake host gives the program no console: a failure must end at once,
// without asking for Enter.
TEST(Platform, AFailureNeverWaitsWithoutAConsole) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"n0"}}) {
    const auto started = std::chrono::steady_clock::now();
    const HostRun run = run_host(std::nullopt, args);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(20));
    EXPECT_GE(run.exit_status, 1);
    EXPECT_THAT(run.standard_error,
                testing::Not(testing::HasSubstr("Press Enter")));
  }
}

// Another program holds "jwc_temp.txt" open, so that it cannot be replaced
// by a rename: when that program lets others write, the file is rewritten
// in place; when it does not, or does not even let others read, it is left
// alone with the message that names the holder. A preview predicts each.
TEST(Platform, FileHeldOpenByAnotherProgram) {
  const char* holder = std::getenv("GRADBANDS_HOLD_OPEN_EXE");
  if (!testing_windows_build() || !holder)
    GTEST_SKIP() << "Windows sharing modes: only with the Windows build and "
                    "GRADBANDS_HOLD_OPEN_EXE";
  const std::string original = " 0 0 100 0\r\n";
  const std::string rewritten =
      "lc10 5658198\r\nsl 0.000000 0.000000 100.000000 0.000000 100.000000 "
      "-7.000000 0.000000 -7.000000\r\n";
  const char* const held = "\"jwc_temp.txt\" is open in another program";
  const struct {
    const char* sharing;
    int status;
    std::string after;
    const char* says;
  } cases[] = {
      {"rwd", 0, rewritten, ""},   {"rw", 0, rewritten, ""},
      {"r", 1, original, held},    {"rd", 1, original, held},
      {"w", 1, original, held},    {"wd", 1, original, held},
      {"none", 1, original, held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sharing);
    const ScopedTempDir dir;
    write_bytes(dir / "jwc_temp.txt", original);
    std::vector<std::string> hold = program_command();
    hold.back() = holder;
    hold.insert(hold.end(), {"jwc_temp.txt", "ready", "30", c.sharing});
    const int pid = spawn_in_dir(dir.path(), hold);
    for (int i = 0; i < 200 && !fs::exists(dir / "ready"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "ready")) << "holder did not start";
    fs::remove(dir / "ready");

    const HostRun preview = run_in_dir(
        dir.path(),
        with_args(program_command(), {"--preview", "p.svg", "n1", "h7"}));
    fs::remove(dir / "p.svg");
    const HostRun run =
        run_in_dir(dir.path(), with_args(program_command(), {"n1", "h7"}));
    kill(pid, SIGKILL);
    wait_for(pid);
    EXPECT_EQ(run.exit_status, c.status) << run.standard_error;
    EXPECT_THAT(run.standard_error, testing::HasSubstr(c.says));
    EXPECT_EQ(preview.exit_status, c.status) << preview.standard_error;
    EXPECT_EQ(preview.standard_error, run.standard_error);
    EXPECT_EQ(read_bytes(dir / "jwc_temp.txt"), c.after);
    EXPECT_EQ(directory_names(dir.path()),
              std::vector<std::string>{"jwc_temp.txt"});
  }
}

// Another program changes the file while the run writes its new version,
// in ways that keep its size and time (its own time put back, or a saved
// copy renamed over it): the run stops and the change is kept. Windows
// compares the file's identity and its bytes; Linux the status-change
// time too.
TEST(Platform, AChangeThatKeepsSizeAndTimeIsKept) {
  std::string original;
  for (int i = 0; i < 4000; ++i)
    original +=
        " " + std::to_string(i) + " 0 " + std::to_string(i + 50) + " 7\r\n";
  const auto keep_time = [](const std::string& path,
                            const std::function<void()>& change) {
    const fs::file_time_type time = fs::last_write_time(path);
    change();
    fs::last_write_time(path, time);
  };
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    std::function<std::string(const std::string&)> kept;
  } cases[] = {
      {"a same-size edit in place",
       [&](const std::string& path) {
         keep_time(path, [&] {
           std::string bytes = read_bytes(path);
           bytes[bytes.size() - 3] = '9';
           write_bytes(path, bytes);
         });
       },
       [](std::string bytes) {
         bytes[bytes.size() - 3] = '9';
         return bytes;
       }},
      {"an equal copy saved over it",
       [&](const std::string& path) {
         write_bytes(path + ".new", read_bytes(path));
         fs::last_write_time(path + ".new", fs::last_write_time(path));
         fs::rename(path + ".new", path);
       },
       [](std::string bytes) { return bytes; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    // 4,000 records of 300 bands each: about 100 MB to write, time enough
    // to change the file once the new version has begun.
    options.while_running = [&](const std::string& dir) {
      for (int i = 0; i < 20000; ++i) {
        bool begun = false;
        for (const std::string& name : directory_names(dir))
          begun = begun || (name.size() > 4 &&
                            name.compare(name.size() - 4, 4, ".tmp") == 0);
        if (begun) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      c.change(dir + "/jwc_temp.txt");
    };
    const HostRun run = run_host(original, {"n300"}, options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error,
                testing::HasSubstr("changed while it was being read"));
    EXPECT_TRUE(run.exchange_file == c.kept(original)) << "the change is lost";
    EXPECT_THAT(run.other_files, testing::IsEmpty());
  }
}

// One generated exchange file and command line: mostly valid records in
// every number form the conversion knows, some noise, sometimes an error.
struct Case {
  std::string input;
  std::vector<std::string> args;
};

Case generate_case(std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  static const char* const kNumbers[] = {"0",
                                         "-0",
                                         "100",
                                         "-50",
                                         "0.3",
                                         "1.5e2",
                                         "12abc",
                                         "0x1p4",
                                         "-0x1.8p1",
                                         "1e20",
                                         "-1e300",
                                         "1e-310",
                                         "inf",
                                         "-inf",
                                         "nan",
                                         "+7",
                                         "123456.789012",
                                         "99999.9999995",
                                         "0.0000005",
                                         "2.5e-6",
                                         "\t42",
                                         ".5",
                                         "5.",
                                         "1e309",
                                         "x",
                                         ""};
  auto number = [&]() -> std::string {
    if (pick(3) == 0)
      return kNumbers[pick(std::size(kNumbers) - (pick(20) ? 2 : 0))];
    std::uniform_real_distribution<double> value(-1e5, 1e5);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(pick(7)),
                  value(rng));
    return text;
  };
  Case c;
  const size_t lines = pick(8);
  for (size_t i = 0; i < lines; ++i) {
    switch (pick(6)) {
      case 0:
        c.input += "hq";
        break;
      case 1:
        c.input += "\x1a\xe5\x9b\xb3 text";
        break;
      default:
        for (int f = 0; f < 4 + static_cast<int>(pick(2)); ++f)
          c.input += " " + number();
    }
    c.input += pick(2) ? "\r\n" : "\n";
  }
  if (pick(4) == 0 && !c.input.empty()) c.input.pop_back();
  static const char* const kColors[] = {
      "0",           "255",        "-1", "5658198", "16777215", "16777216",
      "-2147483648", "2147483648", "x",  " 9",      "+4"};
  static const char* const kCounts[] = {"0",  "1",    "2",  "3",  "7", "20",
                                        "-1", "12.5", " 9", "+4", "x"};
  static const char* const kHeights[] = {"0",    "1",          "30",  "-300",
                                         "1000", "2147483647", "7.5", "x"};
  const size_t args = pick(5);
  for (size_t i = 0; i < args; ++i) {
    const char letter = "sSeEnNhHq"[pick(9)];
    const char lower = static_cast<char>(std::tolower(letter));
    const char* value = lower == 'n'   ? kCounts[pick(std::size(kCounts))]
                        : lower == 'h' ? kHeights[pick(std::size(kHeights))]
                                       : kColors[pick(std::size(kColors))];
    c.args.push_back(std::string(1, letter) + value);
  }
  return c;
}

TEST(Platform, SameBytesAsTheLinuxBuild) {
  const char* reference = std::getenv("GRADBANDS_REFERENCE_EXE");
  if (!testing_windows_build() || !reference)
    GTEST_SKIP() << "compares the Windows build with GRADBANDS_REFERENCE_EXE";
  HostOptions linux_build;
  linux_build.command = {reference};
  std::mt19937_64 rng(20261222);
  int successes = 0;
  for (int i = 0; i < 300; ++i) {
    const Case c = generate_case(rng);
    const HostRun windows = run_host(c.input, c.args);
    const HostRun linux = run_host(c.input, c.args, linux_build);
    SCOPED_TRACE(testing::PrintToString(c.input) + " " +
                 testing::PrintToString(c.args));
    ASSERT_EQ(windows.exit_status, linux.exit_status)
        << windows.standard_error << linux.standard_error;
    ASSERT_EQ(windows.exchange_file, linux.exchange_file);
    ASSERT_EQ(without_cr(windows.standard_error), linux.standard_error);
    successes += linux.exit_status == 0;
  }
  // Many convert (a third of the files, since nan and inf are malformed).
  EXPECT_GT(successes, 80);
  // Large enough to be written by several threads at their offsets.
  std::string large = "hq\r\n";
  for (int i = 0; i < 5000; ++i)
    large += " " + std::to_string(i * 0.37) + " -" + std::to_string(i % 97) +
             ".5 " + std::to_string(i + 1e4) + " 3.25\r\n";
  const HostRun windows = run_host(large, {"n30"});
  const HostRun linux = run_host(large, {"n30"}, linux_build);
  ASSERT_EQ(windows.exit_status, 0) << windows.standard_error;
  ASSERT_GT(windows.exchange_file.value_or("").size(), 8u << 20);
  EXPECT_TRUE(windows.exchange_file == linux.exchange_file);
}

}  // namespace
