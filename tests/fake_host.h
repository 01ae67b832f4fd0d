// A stand-in for the drawing application: writes the exchange file into a
// scratch directory, starts the program there, and collects what it left.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
  // The program to start; empty means program_command().
  std::vector<std::string> command;
  // Limit on the size of any file the program writes (RLIMIT_FSIZE), with
  // SIGXFSZ ignored so writes fail instead of killing it.
  std::optional<long long> file_size_limit;
  // Limit on the address space (RLIMIT_AS), for bounded-memory checks.
  std::optional<long long> memory_limit;
  // Make the scratch directory read-only; as root, also run as "nobody",
  // since root ignores file modes.
  bool unprivileged_read_only_dir = false;
  // Take the write permission off "jwc_temp.txt" before the run.
  bool read_only_exchange_file = false;
};

struct HostRun {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string standard_output;
  std::string standard_error;
  std::optional<std::string> exchange_file;  // absent when no file is left
  std::vector<std::string> other_files;      // anything else it left behind
  std::map<std::string, std::string> other_file_bytes;  // of regular ones
};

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

// A fresh empty directory under the system's temporary directory.
std::string make_scratch_dir();

// Starts `command` in `dir` with standard streams on /dev/null and returns
// its pid, for tests that kill it or run several at once.
int spawn_in_dir(const std::string& dir,
                 const std::vector<std::string>& command,
                 const HostOptions& options = {});

// Waits for a spawned program; its exit status, or -1 if it did not exit.
int wait_for(int pid);

// The names in `dir`.
std::vector<std::string> directory_names(const std::string& dir);

// Runs `command` in `dir`; stdout and stderr are captured.
HostRun run_in_dir(const std::string& dir,
                   const std::vector<std::string>& command,
                   const HostOptions& options = {});

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
