// Whatever happens, the exchange file is either exactly as it was or
// completely rewritten: faults, interruptions, concurrent runs and odd
// inputs, end to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "fake_host.h"

namespace fs = std::filesystem;

namespace {

#define SKIP_ON_WINDOWS_BUILD(why)                                     \
  do {                                                                 \
    if (testing_windows_build()) {                                     \
      GTEST_SKIP() << "not for the Windows build under Wine: " << why; \
    }                                                                  \
  } while (0)

// Sanitizer runtimes and Wine reserve far more address space than any
// limit here.
bool address_space_unlimited() {
  return std::getenv("GRADBANDS_SANITIZED") || testing_windows_build();
}

std::string records(int count) {
  std::string text = "hq\r\n";
  for (int i = 0; i < count; ++i)
    text += " " + std::to_string(i) + ".5 -" + std::to_string(i % 977) +
            ".25 " + std::to_string(i + 100) + ".75 3.125\r\n";
  return text;
}

TEST(Faults, DiskFull) {
  SKIP_ON_WINDOWS_BUILD("file-size limits and SIGXFSZ are Linux's");
  const std::string original = records(200);
  HostOptions options;
  options.file_size_limit = 100000;  // the output would be about 800 KB
  expect_unchanged(run_host(original, {"n40"}, options), 1, original,
                   "the file size limit was reached");
}

TEST(Faults, ExchangeFileIsNotARegularFile) {
  SKIP_ON_WINDOWS_BUILD("links and FIFOs are made with Linux calls");
  const struct {
    const char* what;
    const char* says;
  } cases[] = {{"directory", "not a regular file"},
               {"dangling link", "link to nothing"},
               {"fifo", "not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedTempDir scratch;
    const std::string& dir = scratch.path();
    const std::string path = dir + "/jwc_temp.txt";
    const std::string what = c.what;
    if (what == "directory") fs::create_directory(path);
    if (what == "dangling link") fs::create_symlink("nowhere.txt", path);
    if (what == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    const auto before = fs::symlink_status(path).type();
    const auto started = std::chrono::steady_clock::now();
    const HostRun run = run_in_dir(dir, program_command());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "must not hang";
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.standard_error.find(c.says), std::string::npos)
        << run.standard_error;
    EXPECT_EQ(fs::symlink_status(path).type(), before);
    EXPECT_EQ(directory_names(dir).size(), 1u);
  }
}

TEST(Faults, ALinkIsFollowedAndKept) {
  SKIP_ON_WINDOWS_BUILD("symbolic links are made with Linux calls");
  const ScopedTempDir scratch;
  const std::string& dir = scratch.path();
  write_bytes(dir + "/drawing.txt", " 0 0 100 0\n");
  fs::create_symlink("drawing.txt", dir + "/jwc_temp.txt");
  const HostRun run = run_in_dir(dir, program_command());
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(fs::is_symlink(dir + "/jwc_temp.txt"));
  EXPECT_EQ(read_bytes(dir + "/drawing.txt").substr(0, 14), "lc10 5658198\r\n");
  EXPECT_EQ(directory_names(dir).size(), 2u);
}

TEST(Faults, KilledWhileWritingLeavesOldOrNewBytes) {
  SKIP_ON_WINDOWS_BUILD("signals");
  const std::string original = records(15000);
  const std::vector<std::string> args = {"n40"};
  const std::vector<std::string> command = with_args(program_command(), args);

  // The complete output, and how long a run takes.
  const ScopedTempDir reference;
  write_bytes(reference / "jwc_temp.txt", original);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run_in_dir(reference.path(), command).exit_status, 0);
  const auto duration = std::chrono::steady_clock::now() - started;
  const std::string complete = read_bytes(reference / "jwc_temp.txt");
  ASSERT_GE(complete.size(), 50u << 20);

  const ScopedTempDir scratch;
  const std::string& dir = scratch.path();
  write_bytes(dir + "/jwc_temp.txt", original);
  std::mt19937_64 rng(5);
  const auto span =
      std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  int old_seen = 0, new_seen = 0;
  for (int kill_number = 0; kill_number < 20; ++kill_number) {
    const int pid = spawn_in_dir(dir, command);
    std::this_thread::sleep_for(
        std::chrono::microseconds(rng() % (span * 11 / 10 + 1)));
    kill(pid, SIGKILL);
    wait_for(pid);
    const std::string now = read_bytes(dir + "/jwc_temp.txt");
    ASSERT_TRUE(now == original || now == complete)
        << "kill " << kill_number << " left " << now.size() << " bytes";
    if (now == original) {
      ++old_seen;
    } else {
      ++new_seen;
      write_bytes(dir + "/jwc_temp.txt", original);  // next kill starts over
    }
  }
  std::cout << "old bytes after " << old_seen << " kills, new after "
            << new_seen << "\n";
  // What the kills left over does not disturb the next run, which clears
  // it away.
  const HostRun run = run_in_dir(dir, command);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(read_bytes(dir + "/jwc_temp.txt"), complete);
  EXPECT_EQ(directory_names(dir), std::vector<std::string>{"jwc_temp.txt"});
}

TEST(Faults, TwoRunsAtOnce) {
  SKIP_ON_WINDOWS_BUILD("started with Linux calls");
  const std::string original = records(3000);
  const std::vector<std::string> command = program_command();
  const ScopedTempDir reference;
  write_bytes(reference / "jwc_temp.txt", original);
  ASSERT_EQ(run_in_dir(reference.path(), command).exit_status, 0);
  const std::string complete = read_bytes(reference / "jwc_temp.txt");

  for (int round = 0; round < 5; ++round) {
    const ScopedTempDir scratch;
    const std::string& dir = scratch.path();
    write_bytes(dir + "/jwc_temp.txt", original);
    const int first = spawn_in_dir(dir, command);
    const int second = spawn_in_dir(dir, command);
    EXPECT_EQ(wait_for(first).exit_status, 0);
    EXPECT_EQ(wait_for(second).exit_status, 0);
    // A run that started after the other finished read its output, which
    // has no line records, and wrote that complete (empty) output.
    const std::string now = read_bytes(dir + "/jwc_temp.txt");
    EXPECT_TRUE(now == complete || now.empty()) << now.size() << " bytes";
    EXPECT_EQ(directory_names(dir).size(), 1u);
  }
}

HostOptions bounded_memory() {
  HostOptions options;
  if (!address_space_unlimited()) options.memory_limit = 512ll << 20;
  return options;
}

TEST(OddInputs, LargeInputsAreConvertedOrRejected) {
  const std::string ten_mb(10 << 20, '7');
  std::string extra_fields = " 1 2 3 4";
  for (int i = 0; i < 10000; ++i) extra_fields += " 5";
  const struct {
    const char* name;
    std::string input;
    size_t output_lines;  // 0 when the run must fail
    std::vector<std::string> args;
  } cases[] = {
      {"10 MB non-record line", "x" + ten_mb + "\n 1 2 3 4\n", 4, {"n2"}},
      {"10 MB last field", " 1 2 3 4 " + ten_mb + "\n", 4, {"n2"}},
      {"10 MB field 4", " 1 2 3 " + ten_mb + "\n", 0, {"n2"}},  // 7...7 overflows
      {"10 MB of spaces", std::string(10 << 20, ' '), 0, {"n2"}},
      {"a million empty lines", std::string(1000000, '\n'), ~size_t{0}, {}},
      {"a million non-record lines", [] {
         std::string s;
         for (int i = 0; i < 1000000; ++i) s += "lc1\r\n";
         return s;
       }(), ~size_t{0}, {}},
      {"10,000 extra fields", extra_fields + "\n", 6, {"n3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun run = run_host(c.input, c.args, bounded_memory());
    if (c.output_lines == 0) {
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.exchange_file, c.input);
      EXPECT_LT(run.standard_error.size(), 400u) << "message cut short";
    } else {
      EXPECT_EQ(run.exit_status, 0) << run.standard_error;
      ASSERT_TRUE(run.exchange_file);
      EXPECT_EQ(count_lines(*run.exchange_file),
                c.output_lines == ~size_t{0} ? 0 : c.output_lines);
    }
    EXPECT_TRUE(run.other_files.empty());
  }
}

// Linux passes at most 128 KiB in one argument and Windows 32767
// characters in a whole command line (the 1 MB case is in the command-line
// reader's own tests).
TEST(OddInputs, LongestArgument) {
  const size_t size = testing_windows_build() ? 30000 : 128 * 1024 - 1;
  const std::string original = " 0 0 100 0\n";
  for (const std::string& arg :
       {"n" + std::string(size - 1, '9'), "s" + std::string(size - 1, 'x')}) {
    const HostRun run = run_host(original, {arg}, bounded_memory());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_LT(run.standard_error.size(), 400u) << "message cut short";
    EXPECT_EQ(run.exchange_file, original);
  }
  // An ignored one is just ignored.
  const HostRun run = run_host(original, {"x" + std::string(size - 1, 'x')});
  EXPECT_EQ(run.exit_status, 0);
}

TEST(OddInputs, HugeBandCountStopsAtTheFileSizeLimit) {
  SKIP_ON_WINDOWS_BUILD("file-size limits are Linux's");
  const std::string original = " 0 0 100 0\n";
  HostOptions options = bounded_memory();
  options.file_size_limit = 20 << 20;
  const auto started = std::chrono::steady_clock::now();
  expect_unchanged(run_host(original, {"n2147483647"}, options), 1, original,
                   "the file size limit was reached");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
