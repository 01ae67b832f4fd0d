// The file calls on Windows: the C runtime's descriptors for reading and
// writing, Win32 calls where the runtime has no equivalent. Runtime
// failures carry errno, Win32 failures GetLastError.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <iterator>

#include "file_system.h"

namespace {

std::error_code runtime_error_code() {
  return std::error_code(errno, std::generic_category());
}

std::error_code windows_error() {
  return std::error_code(static_cast<int>(GetLastError()),
                         std::system_category());
}

FileStamp stamp_of(const struct _stat64& st) {
  FileStamp stamp;
  stamp.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  stamp.directory = (st.st_mode & _S_IFMT) == _S_IFDIR;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtime_ns = static_cast<int64_t>(st.st_mtime) * 1000000000;
  stamp.mode = (st.st_mode & _S_IWRITE) ? 0666 : 0444;
  return stamp;
}

// 100-ns intervals from 1601 to 1970.
constexpr int64_t kUnixEpochTicks = 116444736000000000;

// The file's identity (volume serial number and file index) and its whole
// 100-ns last-write time, which the runtime's status rounds to seconds.
// False where the file system does not give them; the stamp then keeps
// identity 0, which matches no file read with one.
bool add_identity(HANDLE file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode =
      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  const int64_t ticks = static_cast<int64_t>(
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  stamp.mtime_ns = (ticks - kUnixEpochTicks) * 100;
  return true;
}

int open_wide(const fs::path& path, int flags, std::error_code& error) {
  int fd = -1;
  const errno_t e =
      _wsopen_s(&fd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                _S_IREAD | _S_IWRITE);
  if (e != 0) {
    // The runtime says EACCES for another program's lock too; Windows' own
    // code tells it from a refused right.
    error =
        _doserrno == ERROR_SHARING_VIOLATION
            ? std::error_code(ERROR_SHARING_VIOLATION, std::system_category())
            : std::error_code(e, std::generic_category());
    return -1;
  }
  return fd;
}

// The one piece of process-wide state: the console handler runs on a
// thread of its own and finds the file to remove through a fixed buffer
// set up beforehand.
struct Armed {
  wchar_t path[32768];
  std::atomic<int> fd{-1};
  std::atomic<int> set{0};
};
Armed armed;

BOOL WINAPI on_console_event(DWORD) {
  if (armed.set.load()) {
    // The file cannot be removed while it is open; the process ends next.
    const int fd = armed.fd.exchange(-1);
    if (fd >= 0) _close(fd);
    DeleteFileW(armed.path);
  }
  return FALSE;
}

}  // namespace

bool stamp_rules_out_change(const FileStamp&, const FileStamp&) {
  // The identity and the 100-ns time show a file swapped or rewritten
  // with a new time, but not every change: FAT keeps two seconds, a
  // program may set the times back (the change time too, unlike POSIX's),
  // and writes through a mapped view reach them only when flushed. The
  // bytes are always compared.
  return false;
}

bool stat_path(const fs::path& path, bool, FileStamp& stamp,
               std::error_code& error) {
  struct _stat64 st;
  if (_wstat64(path.c_str(), &st) != 0) {
    error = runtime_error_code();
    return false;
  }
  stamp = stamp_of(st);
  // Status only: no right to read is needed, and no sharing is refused.
  const HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    add_identity(file, stamp);
    CloseHandle(file);
  }
  return true;
}

bool stat_descriptor(int fd, FileStamp& stamp, std::error_code& error) {
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) {
    error = runtime_error_code();
    return false;
  }
  stamp = stamp_of(st);
  add_identity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), stamp);
  return true;
}

int open_for_reading(const fs::path& path, std::error_code& error) {
  return open_wide(path, _O_RDONLY, error);
}
int create_private(const fs::path& path, std::error_code& error) {
  return open_wide(path, _O_CREAT | _O_EXCL | _O_WRONLY, error);
}
int open_truncated(const fs::path& path, std::error_code& error) {
  return open_wide(path, _O_WRONLY | _O_TRUNC, error);
}

namespace {

// The runtime takes unsigned int counts.
unsigned clamp_count(size_t size) {
  return size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
}

}  // namespace

long read_some(int fd, char* data, size_t size, std::error_code& error) {
  const int n = _read(fd, data, clamp_count(size));
  if (n < 0) error = runtime_error_code();
  return n;
}

bool write_all_at(int fd, uint64_t offset, const char* data, size_t size,
                  std::error_code& error) {
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(file, data, clamp_count(size), &written, &at)) {
      const DWORD code = GetLastError();
      // As the runtime's own writes report it, so that messages say so.
      error = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL
                  ? std::make_error_code(std::errc::no_space_on_device)
                  : windows_error();
      return false;
    }
    if (written == 0) {
      error = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    data += written;
    offset += written;
    size -= written;
  }
  return true;
}

bool reserve_space(int, uint64_t, uint64_t, std::error_code&) { return true; }

bool release_reserve(int, uint64_t, std::error_code&) { return true; }

bool close_file(int fd, std::error_code& error) {
  if (_close(fd) == 0) return true;
  error = runtime_error_code();
  return false;
}

bool lock_exclusive(int, bool, std::error_code&) { return true; }

// A file made beside another takes its folder's inherited security, as
// the original did; owners and attributes are not carried.
bool carry_owner(int, const FileStamp&, const FileStamp&, std::error_code&) {
  return true;
}

std::string account_name(bool, uint32_t id) { return std::to_string(id); }
bool copy_attributes(const fs::path&, int, std::string&, std::error_code&) {
  return true;
}
bool has_access_control_list(const fs::path&) { return false; }

int duplicate(int fd, std::error_code& error) {
  const int copy = _dup(fd);
  if (copy < 0) error = runtime_error_code();
  return copy;
}
bool set_mode(int, uint32_t, std::error_code&) { return true; }
uint32_t default_mode() { return 0666; }

bool may_write(const fs::path& path, std::error_code& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY)) {
    error = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  return true;
}

// Folder rights are checked where the file is made.
bool may_create_in(const fs::path& /*dir*/, std::error_code& /*error*/) {
  return true;
}

bool held_open_elsewhere(const fs::path& path) {
  // Only a sharing violation tells of another program; any other refusal
  // is for the run's own checks to word.
  const auto opens = [&](DWORD access, DWORD sharing) {
    const HANDLE handle =
        CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      return GetLastError() != ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return true;
  };
  // A file open nowhere else is replaced by a rename, even where its
  // holders would let it be deleted; one open elsewhere is rewritten in
  // place, which needs their write sharing.
  return !opens(GENERIC_READ, 0) &&
         !opens(GENERIC_WRITE,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

bool is_sharing_violation(const std::error_code& error) {
  return error.category() == std::system_category() &&
         error.value() == ERROR_SHARING_VIOLATION;
}

std::string how_to_allow_writing(const std::string& /*shown*/) {
  return "clear Read-only in its Properties to allow writing it again";
}

std::string how_to_allow_creating(const std::string& /*shown*/) {
  return "the folder's Properties, Security tab, can give you the Write "
         "permission on it";
}

bool free_space(const fs::path& dir, uint64_t& bytes, std::error_code& error) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(dir.c_str(), &available, nullptr, nullptr)) {
    error = windows_error();
    return false;
  }
  bytes = available.QuadPart;
  return true;
}

uint64_t file_size_limit() { return UINT64_MAX; }

// No limit a process sets itself on Windows.
uint64_t address_space_left() { return UINT64_MAX; }
uint64_t thread_address_space() { return 0; }

uint32_t effective_user() { return 0; }

bool small_directory_names(const fs::path& dir, uint64_t most_size,
                           std::vector<std::string>& names) {
  FileStamp stamp;
  std::error_code error;
  if (!stat_path(dir, true, stamp, error) || stamp.size > most_size)
    return false;
  // UTF-8 names: string() throws for a name outside the ANSI code page,
  // and any name may be in the directory.
  for (fs::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error))
    names.push_back(it->path().filename().u8string());
  if (error) names.clear();
  return !error;
}

bool read_link(const fs::path&, std::string&, std::error_code& error) {
  error = std::make_error_code(std::errc::function_not_supported);
  return false;
}

bool remove_file(const fs::path& path, std::error_code& error) {
  if (DeleteFileW(path.c_str())) return true;
  error = windows_error();
  return false;
}

RenameResult rename_over(const fs::path& from, const fs::path& to,
                         std::error_code& error) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
    return RenameResult::done;
  error = windows_error();
  const DWORD attributes = GetFileAttributesW(to.c_str());
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES &&
                         (attributes & FILE_ATTRIBUTE_READONLY);
  if (error.value() == ERROR_SHARING_VIOLATION ||
      (error.value() == ERROR_ACCESS_DENIED && !read_only))
    return RenameResult::held_open;
  return RenameResult::failed;
}

bool rename_no_replace(const fs::path& from, const fs::path& to,
                       std::error_code& error) {
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  error = windows_error();
  return false;
}

bool rename_needs_closed_file() { return true; }

bool remove_if_unlocked(const fs::path& path) {
  // A living run's file is open without delete sharing, so it stays; a
  // file that is not open goes.
  std::error_code error;
  return remove_file(path, error);
}

namespace {

// The device names Windows keeps in every folder, with or without an
// extension; COM and LPT take a digit, superscripts too.
bool is_device_name(std::wstring stem) {
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  static const wchar_t* const kDevices[] = {L"CON", L"PRN",    L"AUX",
                                            L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find(std::begin(kDevices), std::end(kDevices), stem) !=
      std::end(kDevices))
    return true;
  if (stem.size() != 4 ||
      (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0))
    return false;
  const wchar_t digit = stem[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' ||
         digit == L'\u00b2' || digit == L'\u00b3';
}

}  // namespace

std::string unusable_file_name(const fs::path& path,
                               size_t temp_suffix_length) {
  // A drive letter's colon belongs to the root; any other is refused
  // (Windows would take "a:b.svg" as a file on drive A).
  const std::wstring root = path.root_name().native();
  const bool drive_relative = root.size() == 2 && root[1] == L':' &&
                              !path.has_root_directory() &&
                              path.has_relative_path();
  const std::wstring rest = path.relative_path().native();
  if (drive_relative || std::any_of(rest.begin(), rest.end(), [](wchar_t c) {
        return c < 32 || std::wcschr(L"<>:\"|?*", c);
      }))
    return "Windows allows none of the characters < > : \" | ? * in a "
           "file name";
  const std::wstring name = path.filename().native();
  // The file systems' own limit on one name, which the temporary file
  // beside it must keep too.
  constexpr size_t kLongestName = 255;
  if (name.size() + temp_suffix_length > kLongestName)
    return "its name is longer than the system allows (" +
           std::to_string(kLongestName - temp_suffix_length) +
           " characters here: Windows allows " + std::to_string(kLongestName) +
           " in a name, and the temporary file written beside it adds " +
           std::to_string(temp_suffix_length) + ")";
  if (is_device_name(name.substr(0, name.find(L'.'))))
    return "Windows reserves its name for a device";
  return "";
}

// Writes go through the runtime, which reports a used-up quota as a full
// disk.
bool is_quota_exceeded(const std::error_code&) { return false; }

std::string error_text(const std::error_code& error) {
  if (error.category() != std::system_category()) return error.message();
  char text[512];
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error.value()),
      MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' ||
                              message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "unknown error" : message;
}

void install_cleanup_handlers() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void arm_cleanup(const fs::path& path, int fd) {
  const std::wstring& text = path.native();
  if (text.size() >= sizeof armed.path / sizeof armed.path[0]) return;
  armed.set.store(0);
  std::copy(text.begin(), text.end(), armed.path);
  armed.path[text.size()] = 0;
  armed.fd.store(fd);
  armed.set.store(1);
}

void disarm_cleanup() {
  armed.set.store(0);
  armed.fd.store(-1);
}

// The console handler runs on a thread of its own and cannot be held back;
// it finds the file armed or not.
void hold_cleanup_signals() {}
void release_cleanup_signals() {}
