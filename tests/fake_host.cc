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

HostRun run_in_dir(const std::string& dir,
                   const std::vector<std::string>& command,
                   const HostOptions& options) {
  const std::string capture = make_scratch_dir();
  const std::string out_path = capture + "/out", err_path = capture + "/err";
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> argv;
  for (const std::string& word : command)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                         static_cast<rlim_t>(*options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.unprivileged_read_only_dir) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
  int status = 0;
  waitpid(pid, &status, 0);

  HostRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  command.insert(command.end(), args.begin(), args.end());
  HostRun run = run_in_dir(dir, command, options);

  chmod(dir.c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "jwc_temp.txt" && entry.is_regular_file())
      run.exchange_file = read_bytes(entry.path().string());
    else
      run.other_files.push_back(name);
  }
  fs::remove_all(root);
  return run;
}
