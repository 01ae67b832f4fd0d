// The operating system's file calls the exchange file needs and the standard
// library lacks (exclusive private creation, locks, raw writes, space
// reservation, effective-id access checks, one link step, removal on a
// signal), each behind a small function with the same contract on POSIX
// (file_system-posix.cc) and Windows (file_system-win32.cc); the build picks
// one.
//
// Every call returns false (or -1) on failure and sets `error` to the
// platform's own code: errno values in the generic category, Windows'
// GetLastError values in the system category. Callers word the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// What the run compares to see whether a file changed, and who owns it.
struct FileStamp {
  bool regular = false;
  bool directory = false;
  bool link = false;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  // The last change to its bytes or status, which no program can set back
  // as it can the modification time; 0 where the platform has none.
  int64_t ctime_ns = 0;
  // When the status was asked for (a steady clock, before the call); 0
  // where the platform does not tell.
  int64_t taken_ns = 0;
  uint64_t device = 0, inode = 0;
  uint32_t owner = 0, group = 0;
  uint32_t mode = 0;  // permission bits
};

// Status of the file at `path` (the link itself when `follow` is false).
bool stat_path(const fs::path& path, bool follow, FileStamp& stamp,
               std::error_code& error);
bool stat_descriptor(int fd, FileStamp& stamp, std::error_code& error);

// Whether `read`, the stamp of a file, shows every change made to that file
// since it was taken: any later change must then give it another stamp.
// `fresh` is the stamp of a file just made beside it on the same file
// system, whose times tell what that file system's clock said then. False
// where the stamps cannot rule a change out (times recorded in steps
// coarser than the time since the file last changed, a change within the
// run, a platform that cannot tell): only the bytes can show it then.
bool stamp_rules_out_change(const FileStamp& read, const FileStamp& fresh);
// The arithmetic of that answer for a file system that records times in
// steps of `step_ns`, for either platform to use: true when the file
// system's clock, at the least, had moved a whole step past the file's last
// change when `read` was taken.
bool later_change_shows(const FileStamp& read, const FileStamp& fresh,
                        int64_t step_ns);

int open_for_reading(const fs::path& path, std::error_code& error);
// Creates `path` for writing only if it does not exist, readable and
// writable by the owner alone.
int create_private(const fs::path& path, std::error_code& error);
// Opens an existing file for writing, truncated, as a plain writer would.
int open_truncated(const fs::path& path, std::error_code& error);

// Reads up to `size` bytes; 0 at the end. Retries interrupted calls.
long read_some(int fd, char* data, size_t size, std::error_code& error);
// Writes all of `size` bytes at `offset`, retrying short and interrupted
// writes; several threads may write one file so at once.
bool write_all_at(int fd, uint64_t offset, const char* data, size_t size,
                  std::error_code& error);
// Reserves disk space for the bytes about to be written, without changing
// the size, so that a later rename does not wait for delayed allocation.
// Fails only when the disk is full; where reservation is not supported it
// does nothing.
bool reserve_space(int fd, uint64_t offset, uint64_t length,
                   std::error_code& error);
// Gives back what reserve_space reserved beyond `size`, the file's size.
bool release_reserve(int fd, uint64_t size, std::error_code& error);
bool close_file(int fd, std::error_code& error);

// An exclusive lock held while the descriptor is open; `wait` false gives
// up at once when another process holds it. Windows: open handles without
// delete sharing already keep others off, so this always succeeds.
bool lock_exclusive(int fd, bool wait, std::error_code& error);

// Gives the file at `fd`, of the status `now`, the owner and group of `old`
// where they differ from its own; where the owner cannot be given, still
// the group if the process may. False, with the reason, when either stays
// as it was.
bool carry_owner(int fd, const FileStamp& now, const FileStamp& old,
                 std::error_code& error);
// The name of the user (or, with `group`, the group) of number `id`, or
// the number where it has none.
std::string account_name(bool group, uint32_t id);

// Copies the extended attributes of the file at `from` to the file at
// `to_fd`: access control lists (POSIX ACLs are such attributes) and the
// user's own. The system's attributes (security labels and the like) are
// copied where the process may and otherwise left to the system. On
// failure `failed` names the attribute that could not be carried.
bool copy_attributes(const fs::path& from, int to_fd, std::string& failed,
                     std::error_code& error);
// True when the file at `path` carries an access control list.
bool has_access_control_list(const fs::path& path);

// A second descriptor of the same open file: closing it reports the write
// errors some file systems only report at close, while the first keeps
// the file and its lock.
int duplicate(int fd, std::error_code& error);

// Gives the file the permission bits `mode`.
bool set_mode(int fd, uint32_t mode, std::error_code& error);
// The mode a newly created file would get: 0666 less the umask.
uint32_t default_mode();

// True when this process, by its effective ids, may write `path`.
bool may_write(const fs::path& path, std::error_code& error);
// True when this process, by its effective ids, may make files in the
// directory `dir`.
bool may_create_in(const fs::path& dir, std::error_code& error);
// True when another program holds the file at `path` open so that it can
// be neither replaced nor written (Windows' sharing modes: a file open
// anywhere else is not replaced, and one open without write sharing is
// not written either); never on POSIX.
bool held_open_elsewhere(const fs::path& path);
// True for the error of an open refused because another program holds the
// file open without sharing what was asked (Windows); never on POSIX.
bool is_sharing_violation(const std::error_code& error);
// How the user gives the file named `shown` its write permission back.
std::string how_to_allow_writing(const std::string& shown);
// How the user allows new files in the directory named `shown`.
std::string how_to_allow_creating(const std::string& shown);

// The room for new files on the file system of directory `dir`, and the
// largest file this process may write.
bool free_space(const fs::path& dir, uint64_t& bytes, std::error_code& error);
uint64_t file_size_limit();

// The address space this process may still take, its limit less what it
// holds, or UINT64_MAX where no limit is set; and what a thread takes of
// it for itself (its stack and its share of the allocator).
uint64_t address_space_left();
uint64_t thread_address_space();

// The owner the process creates files as.
uint32_t effective_user();

// The names (UTF-8) in the directory `dir`, when its size as the file
// system gives it is at most `most_size`: false, listing nothing, for a
// larger directory or one that cannot be read.
bool small_directory_names(const fs::path& dir, uint64_t most_size,
                           std::vector<std::string>& names);

// The text of the link at `path`.
bool read_link(const fs::path& path, std::string& target,
               std::error_code& error);

bool remove_file(const fs::path& path, std::error_code& error);

// Renames `from` over `to` in one step. `held_open` is Windows' answer when
// another program has `to` open (a sharing violation, or access denied on
// a file that is not read-only); POSIX never refuses for that.
enum class RenameResult { done, held_open, failed };
RenameResult rename_over(const fs::path& from, const fs::path& to,
                         std::error_code& error);
// Renames `from` to `to`, failing when `to` exists.
bool rename_no_replace(const fs::path& from, const fs::path& to,
                       std::error_code& error);

// Windows renames no open file: the temporary file is closed first.
bool rename_needs_closed_file();

// Removes the file at `path` when it is not locked by a living process and
// is still the file that was opened; false when it was kept.
bool remove_if_unlocked(const fs::path& path);

// True for the error of a used-up disk quota.
bool is_quota_exceeded(const std::error_code& error);

// Why no file of the name `path` ends in can be made here, or "" when one
// can: Windows reserves device names (NUL, CON, CONIN$, COM1, COM¹, ...
// with or without an extension) and the characters < > : " | ? *, and
// allows 255 characters in a name, of which the temporary file written
// beside it uses `temp_suffix_length` more.
std::string unusable_file_name(const fs::path& path, size_t temp_suffix_length);

// The message for `error`, in words.
std::string error_text(const std::error_code& error);

// Removal of a temporary file when the process is stopped: SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and SIGABRT on POSIX (which also ignores SIGPIPE and SIGXFSZ,
// so that a closed error pipe or a file-size limit becomes a checked write
// error), Ctrl+C and closing the console on Windows. Only one file is armed at
// a time; `fd` is its open descriptor, or -1 once it is closed.
void install_cleanup_handlers();
void arm_cleanup(const fs::path& path, int fd);
void disarm_cleanup();
// Hold back the signals that remove an armed file (they stay pending)
// while a file is created and armed, or from a rename that replaced the
// file to the end of the run, and let them through again.
void hold_cleanup_signals();
void release_cleanup_signals();
