#include "fake_host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::vector<std::string> program_command() {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("GRADBANDS_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* exe = std::getenv("GRADBANDS_EXE");
  command.push_back(exe && *exe ? exe : GRADBANDS_EXE);
  return command;
}

bool testing_windows_build() {
  const char* launcher = std::getenv("GRADBANDS_LAUNCHER");
  return launcher && *launcher;
}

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

std::string make_scratch_dir() {
  std::string pattern = (fs::temp_directory_path() / "gradbands_XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

namespace {

// In the child, before exec: where its streams go and what limits it has.
[[noreturn]] void exec_child(const std::string& dir,
                             std::vector<std::string> command, int out_fd,
                             int err_fd, const HostOptions& options) {
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  if (chdir(dir.c_str()) != 0) _exit(126);
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                       static_cast<rlim_t>(*options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.memory_limit) {
    const rlimit limit{static_cast<rlim_t>(*options.memory_limit),
                       static_cast<rlim_t>(*options.memory_limit)};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.unprivileged_read_only_dir && geteuid() == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
  }
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

int spawn_in_dir(const std::string& dir,
                 const std::vector<std::string>& command,
                 const HostOptions& options) {
  const pid_t pid = fork();
  if (pid == 0) exec_child(dir, command, -1, -1, options);
  return pid;
}

int wait_for(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

HostRun run_in_dir(const std::string& dir,
                   const std::vector<std::string>& command,
                   const HostOptions& options) {
  const std::string capture = make_scratch_dir();
  const std::string out_path = capture + "/out", err_path = capture + "/err";
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = fork();
  if (pid == 0) exec_child(dir, command, out_fd, err_fd, options);
  close(out_fd);
  close(err_fd);

  HostRun run;
  run.exit_status = wait_for(pid);
  run.standard_output = read_bytes(out_path);
  run.standard_error = read_bytes(err_path);
  fs::remove_all(capture);
  return run;
}

HostRun run_host(const std::optional<std::string>& exchange_file,
                 const std::vector<std::string>& args,
                 const HostOptions& options) {
  const std::string root = make_scratch_dir();
  const std::string dir = root + "/host";
  fs::create_directory(dir);
  const std::string path = dir + "/jwc_temp.txt";
  if (exchange_file) write_bytes(path, *exchange_file);
  if (options.read_only_exchange_file) chmod(path.c_str(), 0444);
  if (options.unprivileged_read_only_dir) {
    chmod(root.c_str(), 0755);
    chmod(dir.c_str(), 0555);
  }

  std::vector<std::string> command =
      options.command.empty() ? program_command() : options.command;
  if (options.unprivileged_read_only_dir && geteuid() == 0) {
    // "nobody" may not reach the build tree (a checkout in a 0700
    // directory), so it runs a copy from the scratch root.
    const std::string copy = root + "/gradbands";
    fs::copy_file(command.back(), copy);
    chmod(copy.c_str(), 0755);
    command.back() = copy;
  }
  command.insert(command.end(), args.begin(), args.end());
  HostRun run = run_in_dir(dir, command, options);

  chmod(dir.c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "jwc_temp.txt" && entry.is_regular_file())
      run.exchange_file = read_bytes(entry.path().string());
    else
      run.other_files.push_back(name);
    if (name != "jwc_temp.txt" && entry.is_regular_file())
      run.other_file_bytes[name] = read_bytes(entry.path().string());
  }
  fs::remove_all(root);
  return run;
}
