#include "temp_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>
#include <system_error>

#include "file_system.h"
#include "message.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr size_t kSuffixDigits = 16;

// The one piece of process-wide state: a signal handler can only find the
// file to remove through a fixed buffer set up beforehand.
struct Armed {
#ifdef _WIN32
  wchar_t path[32768];
  int fd;
#else
  char path[4096];
#endif
  volatile std::sig_atomic_t set;
};
Armed armed;

void arm(const fs::path& path, [[maybe_unused]] int fd) {
  const auto& text = path.native();
  if (text.size() >= sizeof armed.path / sizeof armed.path[0]) return;
  std::copy(text.begin(), text.end(), armed.path);
  armed.path[text.size()] = 0;
#ifdef _WIN32
  armed.fd = fd;
#endif
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed.set = 1;
}

void disarm() { armed.set = 0; }

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD) {
  if (armed.set) {
    // The file cannot be removed while it is open; the process ends next.
    _close(armed.fd);
    DeleteFileW(armed.path);
  }
  return FALSE;
}
#else
void on_signal(int signal_number) {
  if (armed.set) unlink(armed.path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}
#endif

std::string random_suffix() {
  std::random_device device;
  std::mt19937_64 mix((static_cast<uint64_t>(device()) << 32) ^ device());
  char text[kSuffixDigits + 1];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(mix()));
  return text;
}

bool is_temp_name(const std::string& name, const std::string& target_name) {
  const size_t head = target_name.size() + 1;
  if (name.size() != head + kSuffixDigits + 4 ||
      name.compare(0, target_name.size(), target_name) != 0 ||
      name[target_name.size()] != '.' ||
      name.compare(head + kSuffixDigits, 4, ".tmp") != 0)
    return false;
  for (size_t i = head; i < head + kSuffixDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool same_file(int fd, const fs::path& path) {
  FileStamp open, named;
  return stat_descriptor(fd, open) && stat_path(path, false, named) &&
         open.device == named.device && open.inode == named.inode;
}

// The reason in words a user acts on.
std::string reason(int error) {
  if (error == ENOSPC) return "the disk is full";
#ifdef EDQUOT
  if (error == EDQUOT) return "the disk quota is used up";
#endif
  if (error == EFBIG) return "the file size limit was reached";
  return error_text(error);
}

}  // namespace

TempFile::TempFile(const fs::path& target, std::string shown)
    : target_(target), shown_(std::move(shown)) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path path = target;
    path += "." + random_suffix() + ".tmp";
    const int fd = create_private(path);
    if (fd < 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      if (error == ENOENT)
        throw RunError("cannot write " + shown_ +
                       ": its directory does not exist");
      if (error == EACCES || error == EPERM || error == EROFS)
        throw RunError("cannot replace " + shown_ +
                       ": its directory is not writable (the file itself may "
                       "be), so no new version can be made beside it");
      throw RunError("cannot create a temporary file beside " + shown_ + ": " +
                     error_text(error));
    }
    // The leftover sweep of another run may take the file between its
    // creation and the lock; then it is no longer ours to use or remove.
    if (!lock_exclusive(fd, true) || !same_file(fd, path)) {
      close_file(fd);
      continue;
    }
    fd_ = fd;
    path_ = std::move(path);
    arm(path_, fd_);
    return;
  }
  throw RunError("cannot find a free temporary file name beside " + shown_);
}

TempFile::~TempFile() {
  if (!done_) roll_back();
}

void TempFile::write(std::string_view block) {
  errno = 0;
  if (!reserve_space(fd_, size_, block.size()) ||
      !write_all(fd_, block.data(), block.size()))
    throw RunError("cannot write the new " + shown_ + ": " + reason(errno));
  size_ += block.size();
}

void TempFile::commit(uint32_t mode) {
  errno = 0;
  if (!set_mode(fd_, mode))
    throw RunError("cannot give the new " + shown_ +
                   " the old file's permissions: " + error_text(errno));
#ifdef _WIN32
  // Windows cannot rename a file that is open.
  close_descriptor();
#endif
  switch (rename_over(path_, target_)) {
    case RenameResult::done:
      break;
    case RenameResult::held_open:
      copy_into_target();
      return;
    case RenameResult::failed:
      throw RunError("cannot replace " + shown_ + ": " + error_text(errno));
  }
  disarm();
  done_ = true;
  // POSIX closes only now: the lock must hold until the rename, or another
  // run's sweep could take the file first. Local file systems report write
  // errors at write, not here.
  if (fd_ >= 0) close_file(fd_);
  fd_ = -1;
}

void TempFile::close_descriptor() {
  const int fd = fd_;
  fd_ = -1;
  errno = 0;
  if (!close_file(fd))
    throw RunError("cannot write the new " + shown_ + ": " + reason(errno));
}

// Windows only: the target is open in another program that allows writing
// but not replacing, so its bytes are rewritten in place from the
// temporary file. Once truncation has begun the temporary file is the only
// whole copy: on failure it is kept and named.
void TempFile::copy_into_target() {
  const int out = open_truncated(target_);
  if (out < 0)
    throw RunError(shown_ +
                   " is open in another program; close it there and run "
                   "gradbands again");
  const int in = open_for_reading(path_);
  bool copied = in >= 0;
  int error = errno;
  std::string block(1 << 20, '\0');
  while (copied) {
    const long n = read_some(in, block.data(), block.size());
    if (n <= 0) {
      copied = n == 0;
      error = errno;
      break;
    }
    errno = 0;
    copied = write_all(out, block.data(), static_cast<size_t>(n));
    error = errno;
  }
  if (in >= 0) close_file(in);
  errno = 0;
  if (!close_file(out) && copied) {
    copied = false;
    error = errno;
  }
  if (!copied) {
    disarm();
    done_ = true;
    throw RunError("cannot rewrite " + shown_ + " in place (" + reason(error) +
                       "); its new content is kept in " +
                       quoted_text(path_.u8string()),
                   false);
  }
  roll_back();
}

void TempFile::roll_back() {
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) close_file(fd_);
  fd_ = -1;
  remove_file(path_);
  disarm();
}

void install_cleanup_handlers() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    std::signal(signal_number, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void remove_leftover_temp_files(const fs::path& target) {
  fs::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  // UTF-8 names: on Windows string() throws for a name outside the ANSI
  // code page, and any name may be in the directory.
  const std::string target_name = target.filename().u8string();
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& path = it->path();
    if (!is_temp_name(path.filename().u8string(), target_name)) continue;
    FileStamp stamp;
    if (!stat_path(path, false, stamp) || !stamp.regular ||
        stamp.owner != effective_user())
      continue;
    const int fd = open_for_reading(path);
    if (fd < 0) continue;
    // A living run holds its lock; a killed one's is gone with it.
    const bool stale = lock_exclusive(fd, false) && same_file(fd, path);
#ifdef _WIN32
    // Windows removes no open file: closed first, and a living run's file,
    // open without delete sharing, stays.
    close_file(fd);
    if (stale) remove_file(path);
#else
    // Removed while locked, so that no new run can have taken it meanwhile.
    if (stale) remove_file(path);
    close_file(fd);
#endif
  }
}
