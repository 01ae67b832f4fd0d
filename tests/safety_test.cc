// Whatever happens, the exchange file is either exactly as it was or
// completely rewritten: faults, interruptions, concurrent runs and odd
// inputs, end to end.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "fake_host.h"

namespace fs = std::filesystem;

namespace {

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
  // The output is about 800 KB, and at least 670 KB: the limit is met only
  // while writing.
  options.file_size_limit = 750000;
  expect_unchanged(run_host(original, {"n40"}, options), 1, original,
                   "the file size limit was reached");
}

TEST(Faults, ExchangeFileIsNotARegularFile) {
  SKIP_ON_WINDOWS_BUILD("links and FIFOs are made with Linux calls");
  const struct {
    const char* what;
    const char* says;
  } cases[] = {{"directory", "is a directory"},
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
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(10))
        << "must not hang";
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error, testing::HasSubstr(c.says));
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

std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : directory_names(dir))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
      found.push_back(dir + "/" + name);
  return found;
}

// Each kill lands while the new version is being written (its temporary
// file is there) or later, up to just after the rename.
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
  int mid_write = 0;
  for (int kill_number = 0; kill_number < 20; ++kill_number) {
    SCOPED_TRACE(kill_number);
    // The last kill's leftover stays, for the run after the loop to clear.
    for (const std::string& left : temp_files(dir)) fs::remove(left);
    const int pid = spawn_in_dir(dir, command);
    for (int i = 0; i < 20000 && temp_files(dir).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(
        std::chrono::microseconds(rng() % (span * 11 / 10 + 1)));
    kill(pid, SIGKILL);
    wait_for(pid);
    const bool interrupted = !temp_files(dir).empty();
    const std::string now = read_bytes(dir + "/jwc_temp.txt");
    // Never anything in between: neither a part of the new bytes nor the
    // old ones cut short.
    ASSERT_TRUE(now == original || now == complete)
        << "left " << now.size() << " bytes";
    if (interrupted) {
      ++mid_write;
      EXPECT_EQ(now, original) << "killed before the rename";
    }
    if (now != original) write_bytes(dir + "/jwc_temp.txt", original);
  }
  EXPECT_GT(mid_write, 0) << "no kill came while the new version was written";
  // What the kills left over does not disturb the next run, which clears
  // it away.
  const HostRun run = run_in_dir(dir, command);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(read_bytes(dir + "/jwc_temp.txt"), complete);
  EXPECT_EQ(directory_names(dir), std::vector<std::string>{"jwc_temp.txt"});
}

// Two runs on one file: one replaces it, the other stops, and the file is
// always the complete conversion, never empty nor anything else.
// In a folder too large to list on every run, what a killed run left is
// still found and removed by the next one.
TEST(Faults, LeftoversInACrowdedFolderAreRemoved) {
  SKIP_ON_WINDOWS_BUILD("signals");
  const ScopedTempDir scratch;
  const std::string& dir = scratch.path();
  for (int i = 0; i < 3000; ++i)
    write_bytes(dir + "/drawing_" + std::to_string(i) + ".txt", "");
  const std::string original = records(15000);
  const std::vector<std::string> command =
      with_args(program_command(), {"n40"});
  write_bytes(dir + "/jwc_temp.txt", original);
  bool left = false;
  for (int attempt = 0; attempt < 10 && !left; ++attempt) {
    const int pid = spawn_in_dir(dir, command);
    for (int i = 0; i < 20000 && temp_files(dir).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    kill(pid, SIGKILL);
    wait_for(pid);
    left = !temp_files(dir).empty();
    write_bytes(dir + "/jwc_temp.txt", original);
  }
  ASSERT_TRUE(left) << "no kill came while the new version was written";
  const HostRun run = run_in_dir(dir, command);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
  EXPECT_EQ(directory_names(dir).size(), 3001u);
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
    SCOPED_TRACE(round);
    const ScopedTempDir scratch;
    const std::string& dir = scratch.path();
    write_bytes(dir + "/jwc_temp.txt", original);
    const int first = spawn_in_dir(dir, command);
    const int second = spawn_in_dir(dir, command);
    // Both read the drawing: the first to finish replaces it, and the other
    // finds the file changed and stops. Or one started after the other
    // finished and read its output, which has no line records.
    const int statuses[] = {wait_for(first).exit_status,
                            wait_for(second).exit_status};
    // Both succeed only when one renames between the other's last check
    // and its rename, and then both wrote the same bytes.
    EXPECT_THAT(statuses, testing::Contains(0));
    EXPECT_THAT(statuses, testing::Each(testing::AnyOf(0, 1)));
    const std::string now = read_bytes(dir + "/jwc_temp.txt");
    EXPECT_EQ(now.size(), complete.size());
    EXPECT_TRUE(now == complete) << "the file is not the conversion";
    EXPECT_EQ(directory_names(dir), std::vector<std::string>{"jwc_temp.txt"});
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
      {"10 MB field 4",
       " 1 2 3 " + ten_mb + "\n",
       0,
       {"n2"}},  // 7...7 overflows
      {"10 MB of spaces", std::string(10 << 20, ' '), 0, {"n2"}},
      {"a million empty lines",
       std::string(1000000, '\n') + " 1 2 3 4\n",
       4,
       {"n2"}},
      {"a million non-record lines",
       [] {
         std::string s;
         for (int i = 0; i < 1000000; ++i) s += "lc1\r\n";
         return s;
       }(),
       0,
       {}},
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
      EXPECT_EQ(count_lines(*run.exchange_file), c.output_lines);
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

// The output's size is known before anything is written: too large for
// the disk or the file-size limit is refused at once.
TEST(OddInputs, AHugeBandCountIsRefusedAtOnce) {
  const std::string original = " 0 0 100 0\n";
  HostOptions limited = bounded_memory();
  if (!testing_windows_build()) limited.file_size_limit = 20 << 20;
  const struct {
    const char* name;
    std::vector<std::string> args;
    HostOptions options;
    const char* says;
  } cases[] = {
      {"the disk",
       {"n2147483647"},
       bounded_memory(),
       "the new \"jwc_temp.txt\" would be at least 180 GB; its disk has "},
      // A dry run draws its picture and ends as the run would.
      {"the preview",
       {"n2147483647", "--preview", "p.svg"},
       bounded_memory(),
       "the new \"jwc_temp.txt\" would be at least 180 GB; its disk has "},
      {"the file-size limit",
       {"n500000"},
       limited,
       "would be at least 42 MB, more than the file size limit of 21 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (testing_windows_build() && !c.options.file_size_limit &&
        std::string(c.name) == "the file-size limit")
      continue;
    const auto started = std::chrono::steady_clock::now();
    const HostRun run = run_host(original, c.args, c.options);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(5));
    if (std::string(c.name) != "the preview") {
      expect_unchanged(run, 1, original, c.says);
      continue;
    }
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error, testing::HasSubstr(c.says));
    EXPECT_EQ(run.exchange_file, original);
  }
}

#define SKIP_WITHOUT_STRACE(prefix)                                  \
  do {                                                               \
    if ((prefix).empty()) GTEST_SKIP() << "strace is not installed"; \
  } while (0)

bool follows_the_name(const std::string& line) {
  return line.find("\"jwc_temp.txt\", {") != std::string::npos &&
         line.find("}, 0) = 0") != std::string::npos;
}

// The status of the file to be replaced, taken before the new one is made:
// the first status call on the name that does not follow links, which for
// a name that is no link is the file's own.
std::function<bool(const std::string&)> old_file_status() {
  return [](const std::string& line) {
    return line.find("\"jwc_temp.txt\", {") != std::string::npos &&
           line.find("}, AT_SYMLINK_NOFOLLOW) = 0") != std::string::npos;
  };
}

// The status that checks, just before the rename, that the file is still
// the one read: the next call of that kind.
std::function<bool(const std::string&)> last_check_status() {
  return [old_seen = false,
          old = old_file_status()](const std::string& line) mutable {
    if (!old_seen) {
      old_seen = old(line);
      return false;
    }
    return follows_the_name(line);
  };
}

// Times an hour ahead: the stamp can then rule no change out, so the
// bytes are always read again before the rename, whatever the timing.
void set_times_ahead(const std::string& dir) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += 3600;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/jwc_temp.txt").c_str(), times, 0), 0);
}

std::string status_fails(const std::string& input,
                         const std::function<bool(const std::string&)>& which,
                         const std::string& error, bool times_ahead = false) {
  HostOptions setup;
  if (times_ahead) setup.prepare = set_times_ahead;
  const int when =
      strace_call_number(input, {}, "newfstatat", which, true, setup);
  return "newfstatat:error=" + error + ":when=" + std::to_string(when);
}

// Faults injected into single system calls: whatever fails, the run stops
// with exit 1 and the file as it was.
TEST(Faults, InjectedSystemCallFailures) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  const std::string original = records(300);
  const struct {
    const char* name;
    std::vector<std::string> prefix;
    std::vector<std::string> args;
    const char* says;
    // "future": times an hour ahead; "keep": a mode and owner a file made
    // anew would not have.
    std::string setup = "";
  } cases[] = {
      {"status",
       strace_injecting(status_fails(original, old_file_status(), "EIO"), true),
       {},
       "cannot read the status of \"jwc_temp.txt\""},
      {"status just before the rename",
       strace_injecting(
           status_fails(original, last_check_status(), "EIO", true), true),
       {},
       "cannot read the status of \"jwc_temp.txt\"",
       "future"},
      {"permissions",
       strace_injecting("fchmod:error=EPERM"),
       {},
       "cannot give the new \"jwc_temp.txt\" the old file's permissions"},
      // An early end of file.
      {"short read",
       strace_injecting("read:retval=0:when=1", true),
       {},
       "changed while it was being read"},
      {"read error",
       strace_injecting("read:error=EIO:when=1", true),
       {},
       "cannot read \"jwc_temp.txt\""},
      // The read that finds the end, and the one that checks the bytes
      // again before the rename (made because the file's times are in the
      // future, so cannot rule a change out).
      {"read error at the end",
       strace_injecting("read:error=EIO:when=2", true),
       {},
       "cannot read \"jwc_temp.txt\": Input/output error"},
      {"read error on the last check",
       strace_injecting("read:error=EIO:when=3", true),
       {},
       "cannot read \"jwc_temp.txt\" again to check that no other program "
       "changed it: Input/output error",
       "future"},
      // Renamed away and back while the run starts: the file read is gone.
      {"the file missing after the read",
       strace_injecting(status_fails(original, old_file_status(), "ENOENT"),
                        true),
       {},
       "changed while it was being read",
       "keep"},
      // Later blocks of a large output are formatted on worker threads.
      {"write error on threads",
       strace_injecting("pwrite64:error=ENOSPC:when=3"),
       {"n200"},
       "the disk is full"},
      {"rename",
       strace_injecting("rename:error=EXDEV"),
       {},
       "cannot replace \"jwc_temp.txt\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SKIP_WITHOUT_STRACE(c.prefix);
    HostOptions options;
    options.prefix = c.prefix;
    const std::string& setup = c.setup;
    struct stat after {};
    options.prepare = [&](const std::string& dir) {
      const std::string path = dir + "/jwc_temp.txt";
      if (setup == "future") set_times_ahead(dir);
      if (setup == "keep") {
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        if (geteuid() == 0) {
          ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
      }
    };
    options.check_after = [&](const std::string& dir) {
      stat((dir + "/jwc_temp.txt").c_str(), &after);
    };
    expect_unchanged(run_host(original, c.args, options), 1, original, c.says);
    if (setup == "keep") {
      EXPECT_EQ(after.st_mode & 07777, 0640u);
      if (geteuid() == 0) {
        EXPECT_EQ(after.st_uid, 65534u);
      }
    }
  }
}

// The records are checked while the bands are written: a bad one is still
// the cause reported, whatever else fails first, on one thread or several,
// and nothing is left behind.
TEST(Faults, ABadRecordIsTheCauseWhateverElseFails) {
  const std::string original = records(20000) + " 1 2 x 4\r\n";
  const std::string says = "line 20002 is not a valid line record";
  const auto read_only = [](bool file) {
    HostOptions options;
    (file ? options.read_only_exchange_file : options.read_only_dir) = true;
    return options;
  };
  const auto injecting = [](const std::string& inject) {
    HostOptions options;
    if (!testing_windows_build()) options.prefix = strace_injecting(inject);
    return options;
  };
  // The calls that make the temporary file and read its status, counted on
  // a good input: the same calls come first.
  int create_call = 0, temp_status_call = 0;
  if (!testing_windows_build()) {
    create_call = strace_call_number(
        records(3), {}, "openat",
        [](const std::string& line) {
          return line.find("O_CREAT|O_EXCL") != std::string::npos;
        },
        false);
    temp_status_call = strace_call_number(
        records(3), {}, "newfstatat",
        [](const std::string& line) {
          return line.find(".tmp") != std::string::npos;
        },
        false);
  }
  const struct {
    const char* name;
    HostOptions options;
    std::vector<std::string> args;
    bool posix_only, injects;
  } cases[] = {
      {"no other fault", {}, {}, false, false},
      {"no other fault, on threads", {}, {"n200"}, false, false},
      {"a read-only file", read_only(true), {}, false, false},
      {"an unwritable directory", read_only(false), {}, true, false},
      {"the disk full on a write",
       injecting("pwrite64:error=ENOSPC:when=1"),
       {},
       true,
       true},
      {"the disk full on a reservation",
       injecting("fallocate:error=ENOSPC"),
       {"n200"},
       true,
       true},
      {"a worker failing mid-way",
       injecting("pwrite64:error=EIO:when=3"),
       {"n200"},
       true,
       true},
      {"the temporary file cannot be made",
       injecting("openat:error=ENOSPC:when=" + std::to_string(create_call)),
       {},
       true,
       true},
      {"its lock fails", injecting("flock:error=ENOLCK"), {}, true, true},
      {"its status fails",
       injecting("newfstatat:error=EIO:when=" +
                 std::to_string(temp_status_call)),
       {},
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix_only && testing_windows_build()) continue;
    if (c.injects && c.options.prefix.empty()) continue;  // no strace
    expect_unchanged(run_host(original, c.args, c.options), 1, original, says);
  }
  // Memory enough to read a large input, too little for all else it takes.
  if (address_space_unlimited()) return;
  SCOPED_TRACE("memory runs out");
  const std::string large =
      records(57143) + " 1 2 x 4\r\n" + records(42856).substr(4);
  HostOptions out_of_memory;
  out_of_memory.memory_limit = 24000ll << 10;
  expect_unchanged(run_host(large, {}, out_of_memory), 1, large,
                   "line 57145 is not a valid line record");
}

// Bands across end points too far apart are found while the bands are
// written on threads: the record is named as in a small file, a malformed
// record anywhere still comes first, and nothing is left behind.
TEST(Faults, BandsNotFiniteAreNamedWhereverTheyAre) {
  const std::string far = " -1e308 0 1e308 1\r\n";
  // The first record is among those the output's size is judged from.
  const std::string first = records(0) + far + records(40000).substr(4);
  const std::string early = records(30) + far + records(40000).substr(4);
  const std::string late = records(40000) + far + records(30).substr(4);
  const std::vector<std::string> across{"n2", "--perpendicular"};
  expect_unchanged(run_host(first, across), 1, first,
                   "line 2 gives bands whose corners are beyond");
  expect_unchanged(run_host(early, across), 1, early,
                   "line 32 gives bands whose corners are beyond");
  expect_unchanged(run_host(late, across), 1, late,
                   "line 40002 gives bands whose corners are beyond");
  for (const std::string& bands_first : {first, early}) {
    const std::string malformed = bands_first + " 1 2 x 4\r\n";
    expect_unchanged(run_host(malformed, across), 1, malformed,
                     "is not a valid line record (field 3");
  }
}

TEST(Faults, AFailedStatusDoesNotSkipTheReadOnlyCheck) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  HostOptions options;
  const std::string original = records(3);
  options.prefix = strace_injecting(
      status_fails(original, old_file_status(), "EACCES"), true);
  SKIP_WITHOUT_STRACE(options.prefix);
  options.read_only_exchange_file = true;
  expect_unchanged(run_host(original, {}, options), 1, original,
                   "cannot read the status");
}

// A link in a directory deeper than a path may be long: the working
// directory's absolute name cannot be had, yet the link is followed.
TEST(Faults, LinkInADirectoryDeeperThanAPathMayBe) {
  SKIP_ON_WINDOWS_BUILD("symbolic links are made with Linux calls");
  const ScopedTempDir top;
  const std::string name(200, 'd');
  int fd = open(top.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  const std::string original = " 0 0 100 0\n";
  const int target = openat(fd, "drawing.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(target, original.data(), original.size()),
            static_cast<ssize_t>(original.size()));
  close(target);
  ASSERT_EQ(symlinkat("drawing.txt", fd, "jwc_temp.txt"), 0);

  HostOptions options;
  options.prefix = {
      "sh", "-c",
      "for i in $(seq 25); do cd -P " + name + " || exit 99; done; exec \"$@\"",
      "sh"};
  const HostRun run =
      run_in_dir(top.path(), with_args(program_command(), {"n2"}), options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  struct stat link {};
  ASSERT_EQ(fstatat(fd, "jwc_temp.txt", &link, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link must stay a link";
  struct stat drawing {};
  ASSERT_EQ(fstatat(fd, "drawing.txt", &drawing, 0), 0);
  EXPECT_EQ(drawing.st_size, 209) << "the file it names gets 2 bands";
  close(fd);
}

// A file this user may not write is refused, though the directory is
// this user's and a rename would get past the file's own permissions.
TEST(Faults, AnotherUsersFileIsRefused) {
  SKIP_ON_WINDOWS_BUILD("Linux owners");
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make a file of another owner";
  HostOptions options;
  options.as_nobody = true;
  options.prepare = [](const std::string& dir) {
    ASSERT_EQ(chown((dir + "/jwc_temp.txt").c_str(), 0, 0), 0);
  };
  const std::string original = records(3);
  expect_unchanged(run_host(original, {}, options), 1, original,
                   "belongs to another user");
}

// Watches a run on a large file until its temporary file appears.
struct RunningRun {
  int pid = 0;
  std::string temp;  // the temporary file's path, empty if none was seen
};

RunningRun start_large_run(const std::string& dir) {
  write_bytes(dir + "/jwc_temp.txt", records(20000));
  RunningRun running;
  running.pid = spawn_in_dir(dir, with_args(program_command(), {"n60"}));
  for (int i = 0; i < 20000 && running.temp.empty(); ++i) {
    for (const std::string& name : directory_names(dir))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
        running.temp = dir + "/" + name;
    if (running.temp.empty())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return running;
}

TEST(Faults, SignalsRemoveTheTemporaryFile) {
  SKIP_ON_WINDOWS_BUILD("signals");
  int interrupted = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(signal_number);
    const ScopedTempDir dir;
    const RunningRun running = start_large_run(dir.path());
    kill(running.pid, signal_number);
    const Ending ending = wait_for(running.pid);
    if (running.temp.empty() || ending.exit_status == 0) continue;  // too late
    ++interrupted;
    EXPECT_EQ(ending.signal, signal_number) << "ends by the same signal";
    EXPECT_EQ(directory_names(dir.path()),
              std::vector<std::string>{"jwc_temp.txt"});
    // Old bytes, or new ones if the signal came just after the rename.
    const std::string now = read_bytes(dir / "jwc_temp.txt");
    EXPECT_TRUE(now == records(20000) || count_lines(now) == 20000u * 60 * 2)
        << now.size() << " bytes";
  }
  EXPECT_GT(interrupted, 0) << "no run was caught while writing";
}

TEST(Faults, TheTemporaryFileIsPrivateUntilItIsCommitted) {
  SKIP_ON_WINDOWS_BUILD("Linux file modes");
  const ScopedTempDir dir;
  // The mode outlives the rewrite start_large_run makes; a chmod during the
  // run would be a change that stops it.
  write_bytes(dir / "jwc_temp.txt", "");
  chmod((dir / "jwc_temp.txt").c_str(), 0640);
  const RunningRun running = start_large_run(dir.path());
  struct stat temp {};
  const bool seen =
      !running.temp.empty() && stat(running.temp.c_str(), &temp) == 0;
  EXPECT_EQ(wait_for(running.pid).exit_status, 0);
  ASSERT_TRUE(seen) << "no temporary file seen";
  EXPECT_EQ(temp.st_mode & 07777, 0600u);
  struct stat done {};
  ASSERT_EQ(stat((dir / "jwc_temp.txt").c_str(), &done), 0);
  EXPECT_EQ(done.st_mode & 07777, 0640u) << "the old mode, given at the end";
}

TEST(Faults, AClosedErrorPipeIsStillExit1) {
  SKIP_ON_WINDOWS_BUILD("pipes and signals");
  HostOptions options;
  options.closed_error_pipe = true;
  const HostRun run = run_host(" 1 2 3\n", {}, options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.exchange_file, " 1 2 3\n");
}

// What a killed run leaves is removed by the next run, and only that: not
// another living run's file, nor anything else that merely looks alike.
TEST(Faults, LeftoversOfAKilledRunAreRemoved) {
  // Under Wine only the leftovers: flock is Linux's.
  const bool with_living_run = !testing_windows_build();
  const ScopedTempDir dir;
  write_bytes(dir / "jwc_temp.txt", records(3));
  std::vector<std::string> kept = {
      "jwc_temp.txt.0123456789ABCDEF.tmp",    // not our digits
      "jwc_temp.txt.0123456789abcde.tmp",     // too short
      "jwc_temp.txt.0123456789abcdef.tmp.1",  // more after it
      "other.txt.0123456789abcdef.tmp",
  };
  if (with_living_run) kept.push_back("jwc_temp.txt.1111111111111111.tmp");
  for (const std::string& name : kept) write_bytes(dir / name, "x");
  write_bytes(dir / "jwc_temp.txt.0123456789abcdef.tmp", "left by a kill");
  fs::create_directory(dir / "jwc_temp.txt.2222222222222222.tmp");
  int living = -1;
  if (with_living_run) {
    living =
        open((dir / "jwc_temp.txt.1111111111111111.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(flock(living, LOCK_EX), 0);
  }

  const HostRun run = run_in_dir(dir.path(), program_command());
  if (living >= 0) close(living);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  std::vector<std::string> expected = kept;
  expected.push_back("jwc_temp.txt");
  expected.push_back("jwc_temp.txt.2222222222222222.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directory_names(dir.path()), expected);
}

// The input is held once, at its exact size: a 256 MiB file runs in an
// address space that a second, doubled copy would not fit in.
TEST(OddInputs, MemoryIsTheInputOnce) {
  SKIP_ON_WINDOWS_BUILD("address-space limits are Linux's");
  if (address_space_unlimited())
    GTEST_SKIP() << "sanitizer runtimes reserve more than the limit";
  std::string input;
  input.reserve(256u << 20);
  const std::string line = "lc1 " + std::string(1019, 'x') + "\r\n";
  const std::string record = " 1 2 3 4\r\n";
  while (input.size() + line.size() + record.size() <= (256u << 20))
    input += line;
  input += record;
  HostOptions options;
  options.memory_limit = (256ll + 128) << 20;
  const HostRun run = run_host(input, {"n2"}, options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(count_lines(*run.exchange_file), 4u);
}

}  // namespace
