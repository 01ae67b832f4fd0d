// The operating system's file calls the exchange file needs and the standard
// library lacks (exclusive private creation, locks, raw writes, space
// reservation, effective-id access checks, one link step), each behind a
// small function with the same contract on POSIX and on Windows.
//
// Every call returns false (or -1) on failure and leaves the reason in
// errno, so that the callers word the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// What the run compares to see whether a file changed, and who owns it.
struct FileStamp {
  bool regular = false;
  bool link = false;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t device = 0, inode = 0;
  uint32_t owner = 0;
  uint32_t mode = 0;  // permission bits
};

// Status of the file at `path` (the link itself when `follow` is false).
bool stat_path(const fs::path& path, bool follow, FileStamp& stamp);
bool stat_descriptor(int fd, FileStamp& stamp);

int open_for_reading(const fs::path& path);
// Creates `path` for writing only if it does not exist, readable and
// writable by the owner alone.
int create_private(const fs::path& path);
// Opens an existing file for writing, truncated, as a plain writer would.
int open_truncated(const fs::path& path);

// Reads up to `size` bytes; 0 at the end. Retries interrupted calls.
long read_some(int fd, char* data, size_t size);
// Writes all of `size` bytes, retrying short and interrupted writes.
bool write_all(int fd, const char* data, size_t size);
// Reserves disk space for the bytes about to be written, without changing
// the size, so that a later rename does not wait for delayed allocation.
// Fails only when the disk is full; where reservation is not supported it
// does nothing.
bool reserve_space(int fd, uint64_t offset, uint64_t length);
bool close_file(int fd);

// An exclusive lock held while the descriptor is open; `wait` false gives
// up at once when another process holds it. Windows: open handles without
// delete sharing already keep others off, so this always succeeds.
bool lock_exclusive(int fd, bool wait);

// Gives the file the permission bits `mode`.
bool set_mode(int fd, uint32_t mode);
// The mode a newly created file would get: 0666 less the umask.
uint32_t default_mode();

// True when this process, by its effective ids, may write `path`.
bool may_write(const fs::path& path);
// The owner the process creates files as.
uint32_t effective_user();

// The text of the link at `path`.
bool read_link(const fs::path& path, std::string& target);

bool remove_file(const fs::path& path);

// Renames `from` over `to` in one step. `held_open` is Windows' answer when
// another program has `to` open (a sharing violation, or access denied on
// a file that is not read-only); POSIX never refuses for that.
enum class RenameResult { done, held_open, failed };
RenameResult rename_over(const fs::path& from, const fs::path& to);

// The message of errno value `error`, or of the last Windows error when
// `error` is 0 on Windows.
std::string error_text(int error);
