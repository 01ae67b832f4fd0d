// The file calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

#include "file_system.h"

namespace {

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

FileStamp stamp_of(const struct stat& st) {
  FileStamp stamp;
  stamp.regular = S_ISREG(st.st_mode);
  stamp.directory = S_ISDIR(st.st_mode);
  stamp.link = S_ISLNK(st.st_mode);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtime_ns =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.ctime_ns =
      static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.owner = st.st_uid;
  stamp.group = st.st_gid;
  stamp.mode = st.st_mode & 07777;
  return stamp;
}

// The one piece of process-wide state: a signal handler can only find the
// file to remove through a fixed buffer set up beforehand.
struct Armed {
  char path[4096];
  std::atomic<int> set{0};
};
Armed armed;
static_assert(std::atomic<int>::is_always_lock_free,
              "read in a signal handler");

// The signals that end the process and may be caught: each removes the
// armed file first, abort() (SIGABRT) among them.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

void on_signal(int signal_number) {
  if (armed.set.load()) unlink(armed.path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The coarsest step a file system could have rounded `time_ns` to, as its
// digits tell: a time in whole seconds may come from one that keeps two
// (FAT), and fine times end in digits other than zeros.
int64_t step_of(int64_t time_ns) {
  constexpr int64_t kSecond = 1000000000;
  const int64_t below_second = ((time_ns % kSecond) + kSecond) % kSecond;
  if (below_second == 0) return 2 * kSecond;
  int64_t step = 1;
  while (below_second % (step * 10) == 0) step *= 10;
  return step;
}

}  // namespace

bool stat_path(const fs::path& path, bool follow, FileStamp& stamp,
               std::error_code& error) {
  struct stat st {};
  const int64_t taken = steady_now_ns();
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    error = last_error();
    return false;
  }
  stamp = stamp_of(st);
  stamp.taken_ns = taken;
  return true;
}

bool stat_descriptor(int fd, FileStamp& stamp, std::error_code& error) {
  struct stat st {};
  const int64_t taken = steady_now_ns();
  if (fstat(fd, &st) != 0) {
    error = last_error();
    return false;
  }
  stamp = stamp_of(st);
  stamp.taken_ns = taken;
  return true;
}

bool stamp_rules_out_change(const FileStamp& read, const FileStamp& fresh) {
  // No file system says how fine its times are: the times of both files
  // show it, a coarse one making them all end in zeros.
  const int64_t step =
      std::max({step_of(read.mtime_ns), step_of(read.ctime_ns),
                step_of(fresh.mtime_ns), step_of(fresh.ctime_ns)});
  return later_change_shows(read, fresh, step);
}

namespace {

int open_checked(const fs::path& path, int flags, std::error_code& error) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) error = last_error();
  return fd;
}

}  // namespace

int open_for_reading(const fs::path& path, std::error_code& error) {
  // Non-blocking: a FIFO put in the file's place must not hang the open.
  return open_checked(path, O_RDONLY | O_NONBLOCK, error);
}
int create_private(const fs::path& path, std::error_code& error) {
  return open_checked(path, O_WRONLY | O_CREAT | O_EXCL, error);
}
int open_truncated(const fs::path& path, std::error_code& error) {
  return open_checked(path, O_WRONLY | O_TRUNC, error);
}

long read_some(int fd, char* data, size_t size, std::error_code& error) {
  for (;;) {
    const ssize_t n = read(fd, data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      error = last_error();
      return -1;
    }
  }
}

bool write_all_at(int fd, uint64_t offset, const char* data, size_t size,
                  std::error_code& error) {
  while (size > 0) {
    const ssize_t written = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      error = last_error();
      return false;
    }
    if (written == 0) {
      error = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    data += written;
    offset += static_cast<uint64_t>(written);
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool reserve_space(int fd, uint64_t offset, uint64_t length,
                   std::error_code& error) {
#ifdef __linux__
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(length)) == 0)
    return true;
  if (errno != ENOSPC && errno != EDQUOT) return true;
  error = last_error();
  return false;
#else
  (void)fd, (void)offset, (void)length, (void)error;
  return true;
#endif
}

bool release_reserve(int fd, uint64_t size, std::error_code& error) {
  // Truncating to its own size frees the blocks past the end.
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
  error = last_error();
  return false;
}

bool close_file(int fd, std::error_code& error) {
  // Linux releases the descriptor even when close is interrupted.
  if (close(fd) == 0 || errno == EINTR) return true;
  error = last_error();
  return false;
}

bool lock_exclusive(int fd, bool wait, std::error_code& error) {
  for (;;) {
    if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) {
      error = last_error();
      return false;
    }
  }
}

bool carry_owner(int fd, const FileStamp& now, const FileStamp& old,
                 std::error_code& error) {
  if (now.owner == old.owner && now.group == old.group) return true;
  if (fchown(fd, old.owner, old.group) == 0) return true;
  error = last_error();
  // A user may give a file any group they are in, and no other owner.
  if (now.group != old.group) fchown(fd, static_cast<uid_t>(-1), old.group);
  return false;
}

std::string account_name(bool group, uint32_t id) {
  // Read from the files themselves: a static program cannot load the
  // system's name services.
  FILE* list = std::fopen(group ? "/etc/group" : "/etc/passwd", "r");
  std::string name;
  if (list) {
    char line[1024];
    while (name.empty() && std::fgets(line, sizeof line, list)) {
      const std::string text = line;
      const size_t first = text.find(':');
      const size_t second = text.find(':', first + 1);
      if (first == std::string::npos || second == std::string::npos) continue;
      const std::string number = text.substr(second + 1);
      if (number.compare(0, number.find(':'), std::to_string(id)) == 0)
        name = text.substr(0, first);
    }
    std::fclose(list);
  }
  return name.empty() ? std::to_string(id) : name;
}

namespace {

constexpr char kAclPrefix[] = "system.posix_acl_";

bool starts_with(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The attribute names of `path`, or false with `error`.
bool attribute_names(const fs::path& path, std::vector<std::string>& names,
                     std::error_code& error) {
  // Most files have no attributes or a few short names: one call then.
  std::vector<char> list(1024);
  const ssize_t first = listxattr(path.c_str(), list.data(), list.size());
  if (first >= 0) list.resize(static_cast<size_t>(first));
  if (first < 0 && errno == ENOTSUP) return true;
  if (first < 0 && errno != ERANGE) {
    error = last_error();
    return false;
  }
  while (first < 0) {
    const ssize_t size = listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
      // No attributes where the file system has none.
      if (errno == ENOTSUP) return true;
      error = last_error();
      return false;
    }
    list.resize(static_cast<size_t>(size));
    const ssize_t n = listxattr(path.c_str(), list.data(), list.size());
    if (n >= 0) {
      list.resize(static_cast<size_t>(n));
      break;
    }
    if (errno != ERANGE) {
      error = last_error();
      return false;
    }
  }
  for (size_t start = 0; start < list.size();) {
    const std::string name(&list[start]);
    names.push_back(name);
    start += name.size() + 1;
  }
  return true;
}

bool attribute_value(const fs::path& path, const std::string& name,
                     std::vector<char>& value, std::error_code& error) {
  for (;;) {
    const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) break;
    value.resize(static_cast<size_t>(size));
    const ssize_t n =
        getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) break;
  }
  error = last_error();
  return false;
}

}  // namespace

bool copy_attributes(const fs::path& from, int to_fd, std::string& failed,
                     std::error_code& error) {
  std::vector<std::string> names;
  if (!attribute_names(from, names, error)) return false;
  for (const std::string& name : names) {
    // Security labels and trusted attributes are the system's: the new
    // file gets its own where the process may not copy them.
    const bool must_carry =
        starts_with(name, kAclPrefix) || starts_with(name, "user.");
    std::vector<char> value;
    std::error_code attribute_error;
    bool copied = attribute_value(from, name, value, attribute_error);
    if (copied &&
        fsetxattr(to_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      attribute_error = last_error();
      copied = false;
    }
    if (!copied && must_carry) {
      failed = name;
      error = attribute_error;
      return false;
    }
  }
  return true;
}

bool has_access_control_list(const fs::path& path) {
  return getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0;
}

int duplicate(int fd, std::error_code& error) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) error = last_error();
  return copy;
}

bool set_mode(int fd, uint32_t mode, std::error_code& error) {
  if (fchmod(fd, static_cast<mode_t>(mode)) == 0) return true;
  error = last_error();
  return false;
}

uint32_t default_mode() {
  // umask can only be read by setting it; nothing else runs yet.
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~static_cast<uint32_t>(mask);
}

bool may_write(const fs::path& path, std::error_code& error) {
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  error = last_error();
  return false;
}

bool may_create_in(const fs::path& dir, std::error_code& error) {
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
    return true;
  error = last_error();
  return false;
}

bool held_open_elsewhere(const fs::path& /*path*/) { return false; }

std::string how_to_allow_writing(const std::string& shown) {
  return "\"chmod u+w " + shown + "\" allows writing it again";
}

std::string how_to_allow_creating(const std::string& shown) {
  return "\"chmod u+w " + shown + "\" allows it, as its owner";
}

bool free_space(const fs::path& dir, uint64_t& bytes, std::error_code& error) {
  struct statvfs info {};
  if (statvfs(dir.c_str(), &info) != 0) {
    error = last_error();
    return false;
  }
  bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

uint64_t file_size_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

uint64_t address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  // What the process holds: the first figure of statm, in pages.
  uint64_t held = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0;
    if (std::fscanf(statm, "%llu", &pages) == 1)
      held = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
  const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
  return cap > held ? cap - held : 0;
}

uint64_t thread_address_space() {
  // A thread's stack is as large as the stack limit (32 MiB when there is
  // none); glibc's allocator reserves 64 MiB for each thread's arena.
  constexpr uint64_t kMiB = 1 << 20;
  rlimit stack{};
  const uint64_t stack_size =
      getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
          ? static_cast<uint64_t>(stack.rlim_cur)
          : 32 * kMiB;
  return stack_size + 64 * kMiB + 2 * kMiB;
}

uint32_t effective_user() { return geteuid(); }

bool small_directory_names(const fs::path& dir, uint64_t most_size,
                           std::vector<std::string>& names) {
  std::error_code error;
  const int fd = open_checked(dir, O_RDONLY | O_DIRECTORY, error);
  if (fd < 0) return false;
  FileStamp stamp;
  bool listed = stat_descriptor(fd, stamp, error) && stamp.size <= most_size;
#ifdef __linux__
  // The entries straight from the descriptor: opendir would ask for the
  // status and flags it already has.
  alignas(dirent64) char block[32 << 10];
  while (listed) {
    const ssize_t n = getdents64(fd, block, sizeof block);
    if (n <= 0) {
      listed = n == 0;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block + at);
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
      at += entry->d_reclen;
    }
  }
  close_file(fd, error);
#else
  DIR* stream = listed ? fdopendir(fd) : nullptr;
  if (!stream) {
    close_file(fd, error);
    return false;
  }
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
#endif
  if (!listed) names.clear();
  return listed;
}

bool read_link(const fs::path& path, std::string& target,
               std::error_code& error) {
  FileStamp stamp;
  if (!stat_path(path, false, stamp, error)) return false;
  // A link's size is its length on most systems; /proc reports 0.
  std::string text(stamp.size > 0 ? stamp.size + 1 : 256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n < 0) {
      error = last_error();
      return false;
    }
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      target = text;
      return true;
    }
    text.resize(text.size() * 2);
  }
}

bool remove_file(const fs::path& path, std::error_code& error) {
  if (unlink(path.c_str()) == 0) return true;
  error = last_error();
  return false;
}

RenameResult rename_over(const fs::path& from, const fs::path& to,
                         std::error_code& error) {
  if (rename(from.c_str(), to.c_str()) == 0) return RenameResult::done;
  error = last_error();
  return RenameResult::failed;
}

bool rename_no_replace(const fs::path& from, const fs::path& to,
                       std::error_code& error) {
  if (link(from.c_str(), to.c_str()) != 0) {
    error = last_error();
    return false;
  }
  return remove_file(from, error);
}

bool rename_needs_closed_file() { return false; }

bool remove_if_unlocked(const fs::path& path) {
  std::error_code error;
  const int fd = open_for_reading(path, error);
  if (fd < 0) return false;
  // A living run holds its lock; a killed one's is gone with it. Removed
  // while locked, so that no new run can have taken it meanwhile.
  FileStamp open, named;
  const bool stale =
      lock_exclusive(fd, false, error) && stat_descriptor(fd, open, error) &&
      stat_path(path, false, named, error) && open.device == named.device &&
      open.inode == named.inode && remove_file(path, error);
  close_file(fd, error);
  return stale;
}

std::string unusable_file_name(const fs::path& /*path*/,
                               size_t /*temp_suffix_length*/) {
  return "";
}

bool is_sharing_violation(const std::error_code& /*error*/) { return false; }

bool is_quota_exceeded(const std::error_code& error) {
  return error.category() == std::generic_category() && error.value() == EDQUOT;
}

std::string error_text(const std::error_code& error) { return error.message(); }

void install_cleanup_handlers() {
  for (int signal_number : kCleanupSignals)
    std::signal(signal_number, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void arm_cleanup(const fs::path& path, int /*fd*/) {
  const std::string& text = path.native();
  if (text.size() >= sizeof armed.path) return;
  armed.set.store(0);
  std::copy(text.begin(), text.end(), armed.path);
  armed.path[text.size()] = 0;
  armed.set.store(1);
}

void disarm_cleanup() { armed.set.store(0); }

namespace {

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kCleanupSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void hold_cleanup_signals() {
  const sigset_t set = cleanup_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void release_cleanup_signals() {
  const sigset_t set = cleanup_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
