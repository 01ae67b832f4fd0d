// A stand-in for the drawing application: writes the exchange file into a
// scratch directory, starts the program there, and collects what it left.
// Also the checks every end-to-end test shares: how many lines a file has,
// and that a failed run left the exchange file and its directory as they
// were.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scoped_temp_dir.h"

struct HostOptions {
  // The program to start; empty means program_command().
  std::vector<std::string> command;
  // Words before the command, e.g. strace and its options.
  std::vector<std::string> prefix;
  // Limit on the size of any file the program writes (RLIMIT_FSIZE).
  std::optional<long long> file_size_limit;
  // Limit on the address space (RLIMIT_AS), for bounded-memory checks.
  std::optional<long long> memory_limit;
  // Run as the user "nobody" (when the tests run as root), in a directory
  // "nobody" owns unless `read_only_dir`.
  bool as_nobody = false;
  // Make the program's directory read-only; as root, implies as_nobody,
  // since root ignores file modes.
  bool read_only_dir = false;
  // Take the write permission off "jwc_temp.txt" before the run.
  bool read_only_exchange_file = false;
  // Standard error is a pipe whose reader has gone.
  bool closed_error_pipe = false;
  // Limit on the processes and threads of the user (RLIMIT_NPROC); root
  // ignores it, so use it with as_nobody, which then runs the program as a
  // user no other process has.
  std::optional<long long> process_limit;
  // Called with the program's directory once the exchange file is there,
  // while the program runs, and after the run, before anything is
  // collected.
  std::function<void(const std::string&)> prepare;
  std::function<void(const std::string&)> while_running;
  std::function<void(const std::string&)> check_after;
};

struct HostRun {
  int exit_status = -1;  // -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string standard_output;
  std::string standard_error;
  std::optional<std::string> exchange_file;  // absent when no file is left
  std::vector<std::string> other_files;      // anything else it left behind
  std::map<std::string, std::string> other_file_bytes;  // of regular ones
};

// Skips a test whose setup only Linux has, saying `why` (the Wine run
// lists these reasons).
#define SKIP_ON_WINDOWS_BUILD(why)                                     \
  do {                                                                 \
    if (testing_windows_build()) {                                     \
      GTEST_SKIP() << "not for the Windows build under Wine: " << why; \
    }                                                                  \
  } while (0)

// The command that starts the program: GRADBANDS_LAUNCHER (split at spaces,
// e.g. "wine") followed by GRADBANDS_EXE, or the executable this test was
// built against.
std::vector<std::string> program_command();

// True when the program under test is the Windows build, started through a
// launcher such as Wine.
bool testing_windows_build();

// Runs the program on `exchange_file` (none when absent) with `args`.
HostRun run_host(const std::optional<std::string>& exchange_file,
                 const std::vector<std::string>& args,
                 const HostOptions& options = {});

// Starts `command` in `dir` with standard streams on /dev/null and returns
// its pid, for tests that kill it or run several at once.
int spawn_in_dir(const std::string& dir,
                 const std::vector<std::string>& command,
                 const HostOptions& options = {});

struct Ending {
  int exit_status = -1;  // -1 if it did not exit
  int signal = 0;
};
// Waits for a spawned program.
Ending wait_for(int pid);

// The names in `dir`.
std::vector<std::string> directory_names(const std::string& dir);

// Runs `command` in `dir`; stdout and stderr are captured.
HostRun run_in_dir(const std::string& dir,
                   const std::vector<std::string>& command,
                   const HostOptions& options = {});

// `command` with `args` after it.
std::vector<std::string> with_args(std::vector<std::string> command,
                                   const std::vector<std::string>& args);

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
size_t count_lines(const std::string& bytes);
// The lines of a written exchange file, each of which must end in CR LF.
std::vector<std::string> lines_of(const std::string& bytes);
// `text` without its CRs: the Windows build's standard streams end lines
// in CR LF.
std::string without_cr(std::string text);

// A failed run: `status`, one "gradbands: " line saying `says`, the
// exchange file as it was and nothing else left in its directory.
void expect_unchanged(const HostRun& run, int status,
                      const std::optional<std::string>& original,
                      const std::string& says);

// strace, if installed, with `inject` (strace's -e inject= argument)
// applied only to calls on "jwc_temp.txt" and its temporary files when
// `on_exchange_file`; empty when strace is missing.
std::vector<std::string> strace_injecting(const std::string& inject,
                                          bool on_exchange_file = false);
// The same with several injections at once, on every file.
std::vector<std::string> strace_injecting(
    const std::vector<std::string>& injects);

// Which of the calls to `syscall` that strace sees on "jwc_temp.txt" (its
// -P filter, the one strace_injecting applies) is the first one whose
// traced line (paths shown with -y) satisfies `is_target`, which sees the
// lines in order: the number for an injection's "when=", found from a
// listing run on `input` with `args`, so that the fault hits that call
// wherever the code makes it. 0 when no call matches or strace is missing.
// With `on_exchange_file` false every call to `syscall` counts, as with
// strace_injecting(..., false).
// `setup`'s prepare, if any, readies the listing run's file as the test's.
int strace_call_number(const std::string& input,
                       const std::vector<std::string>& args,
                       const std::string& syscall,
                       const std::function<bool(const std::string&)>& is_target,
                       bool on_exchange_file = true,
                       const HostOptions& setup = {});

// Whether `tool` is on the PATH.
bool have_tool(const std::string& tool);
