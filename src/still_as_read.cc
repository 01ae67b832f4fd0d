/*
 * Checks a file in two stages before it is replaced. The stamp taken at reading is weighed against
 * a newer one, and only where that leaves doubt are the bytes read again; then the path's status
 * is taken afresh and compared. A difference and a failed check both throw, so a normal return
 * means nothing was found changed.
 */
#include "still_as_read.h"

#include <cstring>
#include <system_error>

#include "message.h"

namespace fs = std::filesystem;

namespace {

std::string cannot_read_again(const fs::path& path,
                              const std::error_code& error) {
  return "cannot read " + quoted_path(path) +
         " again to check that no other program changed it: " +
         error_text(error);
}

// Compares the file's bytes with `bytes`, a block at a time from the page
// cache: about a millisecond for 100k records. False on any difference.
bool same_bytes(const fs::path& path, const FileStamp& read,
                std::string_view bytes) {
  std::error_code error;
  const int fd = open_for_reading(path, error);
  if (fd < 0) {
    // A file that is gone counts as changed, not as unreadable.
    if (error == std::errc::no_such_file_or_directory) return false;
    throw RunError(cannot_read_again(path, error));
  }
  struct Closer {
    int fd;
    ~Closer() {
      std::error_code ignored;
      close_file(fd, ignored);
    }
  } closer{fd};
  FileStamp opened;
  if (!stat_descriptor(fd, opened, error))
    throw RunError(cannot_read_again(path, error));
  // Taken from the open descriptor, so the stamp and the bytes below belong to one file even if
  // the path is swapped meanwhile.
  if (!same_stamp(opened, read)) return false;
  char block[64 * 1024];
  size_t at = 0;
  for (;;) {
    const long n = read_some(fd, block, sizeof block, error);
    if (n < 0) throw RunError(cannot_read_again(path, error));
    // A shorter file fails here: 60 bytes read of 100 leave `at` at 60.
    if (n == 0) return at == bytes.size();
    const size_t got = static_cast<size_t>(n);
    // `at` never passes the size, so the subtraction cannot wrap, and memcmp stays within `bytes`.
    if (got > bytes.size() - at ||
        std::memcmp(block, bytes.data() + at, got) != 0)
      return false;
    at += got;
  }
}

}  // namespace

bool same_stamp(const FileStamp& now, const FileStamp& read) {
  return now.regular && now.device == read.device && now.inode == read.inode &&
         now.size == read.size && now.mtime_ns == read.mtime_ns &&
         now.ctime_ns == read.ctime_ns;
}

void check_still_as_read(const fs::path& path, const FileStamp& read,
                         std::string_view bytes, const FileStamp& fresh) {
  if (!stamp_rules_out_change(read, fresh) && !same_bytes(path, read, bytes))
    throw RunError(changed_while_read(path));
  // Last, the quickest check, nearest the rename: a file swapped meanwhile.
  FileStamp now;
  std::error_code error;
  if (!stat_path(path, true, now, error)) {
    if (error == std::errc::no_such_file_or_directory)
      throw RunError(changed_while_read(path));
    throw RunError("cannot read the status of " + quoted_path(path) + ": " +
                   error_text(error));
  }
  // Equal bytes do not excuse a new modification time.
  if (!same_stamp(now, read)) throw RunError(changed_while_read(path));
}
