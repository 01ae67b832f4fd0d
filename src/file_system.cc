#include "file_system.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

FileStamp stamp_of(const struct _stat64& st) {
  FileStamp stamp;
  stamp.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtime_ns = static_cast<int64_t>(st.st_mtime) * 1000000000;
  stamp.mode = (st.st_mode & _S_IWRITE) ? 0666 : 0444;
  return stamp;
}

int open_wide(const fs::path& path, int flags) {
  int fd = -1;
  if (_wsopen_s(&fd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                _S_IREAD | _S_IWRITE) != 0)
    return -1;
  return fd;
}

}  // namespace

bool stat_path(const fs::path& path, bool, FileStamp& stamp) {
  struct _stat64 st;
  if (_wstat64(path.c_str(), &st) != 0) return false;
  stamp = stamp_of(st);
  return true;
}

bool stat_descriptor(int fd, FileStamp& stamp) {
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) return false;
  stamp = stamp_of(st);
  return true;
}

int open_for_reading(const fs::path& path) {
  return open_wide(path, _O_RDONLY);
}
int create_private(const fs::path& path) {
  return open_wide(path, _O_CREAT | _O_EXCL | _O_WRONLY);
}
int open_truncated(const fs::path& path) {
  return open_wide(path, _O_WRONLY | _O_TRUNC);
}

long read_some(int fd, char* data, size_t size) {
  // The runtime takes unsigned int counts.
  const unsigned n =
      size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(fd, data, n);
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned n =
        size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int written = _write(fd, data, n);
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool reserve_space(int, uint64_t, uint64_t) { return true; }
bool close_file(int fd) { return _close(fd) == 0; }
bool lock_exclusive(int, bool) { return true; }
bool set_mode(int, uint32_t) { return true; }
uint32_t default_mode() { return 0666; }

bool may_write(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return false;
  }
  return true;
}

uint32_t effective_user() { return 0; }

bool read_link(const fs::path&, std::string&) {
  errno = ENOSYS;
  return false;
}

bool remove_file(const fs::path& path) {
  return DeleteFileW(path.c_str()) != 0;
}

RenameResult rename_over(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
    return RenameResult::done;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(to.c_str());
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES &&
                         (attributes & FILE_ATTRIBUTE_READONLY);
  if (error == ERROR_SHARING_VIOLATION ||
      (error == ERROR_ACCESS_DENIED && !read_only))
    return RenameResult::held_open;
  SetLastError(error);
  errno = 0;
  return RenameResult::failed;
}

std::string error_text(int error) {
  if (error) return std::strerror(error);
  char text[512];
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      GetLastError(), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text,
      sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' ||
                              message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "unknown error" : message;
}

#else

namespace {

FileStamp stamp_of(const struct stat& st) {
  FileStamp stamp;
  stamp.regular = S_ISREG(st.st_mode);
  stamp.link = S_ISLNK(st.st_mode);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtime_ns =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.owner = st.st_uid;
  stamp.mode = st.st_mode & 07777;
  return stamp;
}

}  // namespace

bool stat_path(const fs::path& path, bool follow, FileStamp& stamp) {
  struct stat st {};
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
    return false;
  stamp = stamp_of(st);
  return true;
}

bool stat_descriptor(int fd, FileStamp& stamp) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  stamp = stamp_of(st);
  return true;
}

int open_for_reading(const fs::path& path) {
  // Non-blocking: a FIFO put in the file's place must not hang the open.
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
int create_private(const fs::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
int open_truncated(const fs::path& path) {
  return open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

long read_some(int fd, char* data, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool reserve_space(int fd, uint64_t offset, uint64_t length) {
#ifdef __linux__
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(length)) == 0)
    return true;
  return errno != ENOSPC && errno != EDQUOT;
#else
  (void)fd, (void)offset, (void)length;
  return true;
#endif
}

bool close_file(int fd) { return close(fd) == 0 || errno == EINTR; }

bool lock_exclusive(int fd, bool wait) {
  for (;;) {
    if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool set_mode(int fd, uint32_t mode) {
  return fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

uint32_t default_mode() {
  // umask can only be read by setting it; nothing else runs yet.
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~static_cast<uint32_t>(mask);
}

bool may_write(const fs::path& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

uint32_t effective_user() { return geteuid(); }

bool read_link(const fs::path& path, std::string& target) {
  FileStamp stamp;
  if (!stat_path(path, false, stamp)) return false;
  // A link's size is its length on most systems; /proc reports 0.
  std::string text(stamp.size > 0 ? stamp.size + 1 : 256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      target = text;
      return true;
    }
    text.resize(text.size() * 2);
  }
}

bool remove_file(const fs::path& path) { return unlink(path.c_str()) == 0; }

RenameResult rename_over(const fs::path& from, const fs::path& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? RenameResult::done
                                               : RenameResult::failed;
}

std::string error_text(int error) { return std::strerror(error); }

#endif
