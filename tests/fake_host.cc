/*
 * Runs the program under test as a child process in a scratch directory and reports its exit
 * status or signal, its output and the files it leaves. A run goes from run_host through
 * run_host_once, which lays out files, owners and modes, to run_in_dir, which forks, captures the
 * streams and waits. The child sets its streams, limits and user in exec_child before it becomes
 * the program. Environment variables choose the program and an optional launcher, and the strace
 * helpers build command prefixes that make chosen system calls fail.
 */
#include "fake_host.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Also the group of every switched run, even when run_user picks another user id.
constexpr uid_t kNobody = 65534;

// Root ignores directory modes, so a read-only directory means something only after a switch.
// Without root no switch is possible, and the run keeps the test's own user.
bool switch_to_nobody(const HostOptions& options) {
  return (options.as_nobody || options.read_only_dir) && geteuid() == 0;
}

// The user a run switches to, `tests` being the test process's id. A
// process limit counts every process of the user, and "nobody" may be
// running other tests' programs at the same time: under one, a user of the
// test's own.
uid_t run_user(const HostOptions& options, pid_t tests) {
  return options.process_limit ? 1000000000 + static_cast<uid_t>(tests)
                               : kNobody;
}

// In the child, before exec: where its streams go and what limits it has.
[[noreturn]] void exec_child(const std::string& dir,
                             std::vector<std::string> command, int out_fd,
                             int err_fd, const HostOptions& options) {
  // A negative descriptor sends that stream to /dev/null; standard input always comes from there.
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  // The program sets up its own signal handling: start from the defaults.
  signal(SIGPIPE, SIG_DFL);
  // An ignored signal stays ignored across exec, so a setting inherited from the test process
  // would change what happens at the file size limit.
  signal(SIGXFSZ, SIG_DFL);
  // Failures before the program starts show only as exit statuses: 126 for the directory, 125 for
  // the user switch, 127 for exec. _exit leaves the parent's copied stdio buffers and exit
  // handlers alone.
  if (chdir(dir.c_str()) != 0) _exit(126);
  // Soft and hard limits are equal here and below, so an unprivileged program cannot raise them
  // again.
  if (options.file_size_limit) {
    const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                       static_cast<rlim_t>(*options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.process_limit) {
    const rlimit limit{static_cast<rlim_t>(*options.process_limit),
                       static_cast<rlim_t>(*options.process_limit)};
    setrlimit(RLIMIT_NPROC, &limit);
  }
  if (options.memory_limit) {
    const rlimit limit{static_cast<rlim_t>(*options.memory_limit),
                       static_cast<rlim_t>(*options.memory_limit)};
    setrlimit(RLIMIT_AS, &limit);
  }
  // The group goes first, because after setuid the process may no longer change it. getppid() is
  // the test process, so the user is the one run_host_once gave the files to.
  if (switch_to_nobody(options) &&
      (setgid(kNobody) != 0 || setuid(run_user(options, getppid())) != 0))
    _exit(125);
  // LeakSanitizer cannot work under ptrace, as with strace.
  if (!options.prefix.empty()) setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  command.insert(command.begin(), options.prefix.begin(), options.prefix.end());
  // The pointers refer into the strings of command, which must not change from here to execvp.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Only one of the two fields is filled in; the other keeps its default, which tells an exit from a
// death by signal.
Ending ending_of(int status) {
  Ending ending;
  if (WIFEXITED(status)) ending.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

}  // namespace

// The launcher is split at white space with no quoting, so none of its words can contain a space.
// The program's path must stay last, since run_host_once replaces command.back() with a copy.
std::vector<std::string> program_command() {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("GRADBANDS_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* exe = std::getenv("GRADBANDS_EXE");
  // An empty variable counts as unset and falls back to the path compiled in.
  command.push_back(exe && *exe ? exe : GRADBANDS_EXE);
  return command;
}

bool testing_windows_build() {
  const char* launcher = std::getenv("GRADBANDS_LAUNCHER");
  return launcher && *launcher;
}

std::vector<std::string> with_args(std::vector<std::string> command,
                                   const std::vector<std::string>& args) {
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Counts line ends, not lines: "a\nb" gives 1.
size_t count_lines(const std::string& bytes) {
  return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Bytes after the last CR LF are not returned but fail the calling test: "a\r\nb" yields only "a".
// An empty text gives no lines and passes.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = bytes.find("\r\n", start)) != std::string::npos;
       start = lf + 2)
    lines.push_back(bytes.substr(start, lf - start));
  EXPECT_EQ(start, bytes.size()) << "output must end in CR LF";
  return lines;
}

std::string without_cr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Returns without waiting and discards both output streams; the caller passes the id to wait_for
// to collect the ending.
int spawn_in_dir(const std::string& dir,
                 const std::vector<std::string>& command,
                 const HostOptions& options) {
  const pid_t pid = fork();
  if (pid == 0) exec_child(dir, command, -1, -1, options);
  return pid;
}

Ending wait_for(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return ending_of(status);
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so sorting makes the names comparable.
  std::sort(names.begin(), names.end());
  return names;
}

HostRun run_in_dir(const std::string& dir,
                   const std::vector<std::string>& command,
                   const HostOptions& options) {
  // A directory apart from dir, so that the captured streams don't show up among the files the
  // program left.
  const ScopedTempDir capture;
  const std::string out_path = capture / "out", err_path = capture / "err";
  // Opened before the fork, so the child can write here even after switching to a user who could
  // not open these files.
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With the read end closed before the fork, the program's first write to standard error meets a
  // broken pipe. The capture file stays empty, and so does standard_error.
  if (options.closed_error_pipe) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    close(pipe_fds[0]);
    close(err_fd);
    err_fd = pipe_fds[1];
  }
  const pid_t pid = fork();
  if (pid == 0) exec_child(dir, command, out_fd, err_fd, options);
  close(out_fd);
  close(err_fd);
  // Runs alongside the child, which may not have reached exec yet or may already have ended.
  if (options.while_running) options.while_running(dir);

  HostRun run;
  const Ending ending = wait_for(pid);
  run.exit_status = ending.exit_status;
  run.signal = ending.signal;
  run.standard_output = read_bytes(out_path);
  run.standard_error = read_bytes(err_path);
  return run;
}

namespace {

HostRun run_host_once(const std::optional<std::string>& exchange_file,
                      const std::vector<std::string>& args,
                      const HostOptions& options) {
  // The program runs in a subdirectory, so the copy made for "nobody" in the root isn't counted
  // among its files.
  const ScopedTempDir root;
  const std::string dir = root / "host";
  fs::create_directory(dir);
  const std::string path = dir + "/jwc_temp.txt";
  if (exchange_file) write_bytes(path, *exchange_file);
  if (options.read_only_exchange_file) chmod(path.c_str(), 0444);
  if (switch_to_nobody(options)) {
    // The other user must be able to pass through the root to reach both the directory and the
    // program's copy.
    chmod(root.path().c_str(), 0755);
    // Its own file, in its own directory unless that is to be read-only.
    const uid_t user = run_user(options, getpid());
    if ((exchange_file && chown(path.c_str(), user, kNobody) != 0) ||
        (!options.read_only_dir && chown(dir.c_str(), user, kNobody) != 0))
      throw std::runtime_error("chown failed");
  }
  // Comes after the ownership change, so files created here belong to the test's user, and before
  // the directory turns read-only, so creating them still works.
  if (options.prepare) options.prepare(dir);
  std::vector<std::string> command =
      options.command.empty() ? program_command() : options.command;
  if (switch_to_nobody(options)) {
    // "nobody" may not reach the build tree (a checkout in a 0700
    // directory), so it runs a copy from the scratch root.
    const std::string copy = root / "gradbands";
    fs::copy_file(command.back(), copy);
    chmod(copy.c_str(), 0755);
    command.back() = copy;
  }
  if (options.read_only_dir) chmod(dir.c_str(), 0555);
  HostRun run = run_in_dir(dir, with_args(command, args), options);

  // Write permission comes back before check_after and the removal of the scratch directory.
  chmod(dir.c_str(), 0755);
  if (options.check_after) options.check_after(dir);
  // An exchange file that is gone leaves exchange_file without a value. If something other than a
  // regular file has its name, it is listed in other_files.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "jwc_temp.txt" && entry.is_regular_file())
      run.exchange_file = read_bytes(entry.path().string());
    else
      run.other_files.push_back(name);
    if (name != "jwc_temp.txt" && entry.is_regular_file())
      run.other_file_bytes[name] = read_bytes(entry.path().string());
  }
  std::sort(run.other_files.begin(), run.other_files.end());
  return run;
}

}  // namespace

HostRun run_host(const std::optional<std::string>& exchange_file,
                 const std::vector<std::string>& args,
                 const HostOptions& options) {
  // At most three runs in all. Each starts in a new directory, so prepare, while_running and
  // check_after may be called more than once.
  HostRun run = run_host_once(exchange_file, args, options);
  // Under Wine a run now and then ends unsuccessfully with nothing on its
  // standard error (about once in 2,400 starts here, the previous release
  // as well): the message is lost, or the program never ran. The program
  // itself never fails without a message, so such a run is made again.
  for (int retry = 0; retry < 2 && testing_windows_build() &&
                      options.command.empty() && !options.closed_error_pipe &&
                      run.exit_status != 0 && run.standard_error.empty();
       ++retry)
    run = run_host_once(exchange_file, args, options);
  return run;
}

// Without an original the exchange file must still be absent afterwards, and the "left unchanged"
// message isn't required.
void expect_unchanged(const HostRun& run, int status,
                      const std::optional<std::string>& original,
                      const std::string& says) {
  using testing::EndsWith;
  using testing::HasSubstr;
  using testing::StartsWith;
  EXPECT_EQ(run.exit_status, status) << run.standard_error;
  EXPECT_THAT(run.standard_error, StartsWith("gradbands: "));
  EXPECT_THAT(run.standard_error, HasSubstr(says));
  EXPECT_EQ(count_lines(run.standard_error), 1u) << run.standard_error;
  EXPECT_THAT(run.standard_error, EndsWith("\n"));
  if (original) {
    EXPECT_THAT(run.standard_error,
                HasSubstr("\"jwc_temp.txt\" was left unchanged"));
  }
  EXPECT_EQ(run.exchange_file, original);
  EXPECT_THAT(run.other_files, testing::IsEmpty());
  EXPECT_EQ(run.standard_output, "");
}

// An empty result means strace is not installed, and stays empty here so that callers can test for
// it and skip.
std::vector<std::string> strace_injecting(const std::string& inject,
                                          bool on_exchange_file) {
  std::vector<std::string> prefix =
      strace_injecting(std::vector<std::string>{inject});
  if (on_exchange_file && !prefix.empty())
    prefix.insert(prefix.end(), {"-P", "jwc_temp.txt"});
  return prefix;
}

// Each entry becomes its own pair of words, such as "-e" and
// "inject=pwrite64:error=ENOSPC:when=1". The trace goes to /dev/null, because on standard error it
// would mix with the program's message.
std::vector<std::string> strace_injecting(
    const std::vector<std::string>& injects) {
  if (!have_tool("strace")) return {};
  std::vector<std::string> prefix = {"strace", "-f", "--quiet=all", "-o",
                                     "/dev/null"};
  for (const std::string& inject : injects)
    prefix.insert(prefix.end(), {"-e", "inject=" + inject});
  return prefix;
}

bool have_tool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Finds which call to fail by tracing an undisturbed run first. The result counts from 1, as
// strace's when= does; 0 means no call matched or strace is missing. Only prepare is taken from
// setup.
int strace_call_number(const std::string& input,
                       const std::vector<std::string>& args,
                       const std::string& syscall,
                       const std::function<bool(const std::string&)>& is_target,
                       bool on_exchange_file, const HostOptions& setup) {
  if (!have_tool("strace")) return 0;
  const ScopedTempDir listing;
  const std::string log = listing / "calls";
  HostOptions options;
  options.prepare = setup.prepare;
  // The -y option prints the path beside each descriptor, so is_target can recognise a call by its
  // file.
  options.prefix = {"strace", "-f", "-y", "-o", log, "-e", "trace=" + syscall};
  if (on_exchange_file)
    options.prefix.insert(options.prefix.end(), {"-P", "jwc_temp.txt"});
  run_host(input, args, options);
  std::istringstream lines(read_bytes(log));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // With -f each line starts with a process id and a space. Requiring that space and the "("
    // skips longer names ending the same way and the "resumed" half of an interrupted call, which
    // would count twice.
    if (line.find(" " + syscall + "(") == std::string::npos) continue;
    ++number;
    if (is_target(line)) return number;
  }
  return 0;
}
