// File I/O for the exchange file, in binary mode throughout: line ends are
// handled by the records, so a Linux build writes exactly the bytes a
// Windows build does, and a 0x1A byte is data rather than an end of file.
#include "exchange_file.h"

#include <cerrno>
#include <system_error>

#include "file_system.h"
#include "message.h"
#include "temp_file.h"

namespace {

// Linux's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

std::string quoted(const fs::path& path) {
  return quoted_text(path.u8string());
}

std::string changed(const fs::path& path) {
  return quoted(path) +
         " changed while it was being read; run gradbands "
         "again once the program writing it is done";
}

std::string missing(const fs::path& path) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return "there is no " + quoted(path) + " in " +
         (ec ? std::string("the current directory") : quoted(here)) +
         ": start gradbands in the directory that holds the exchange file";
}

// The file the bytes live in: a link is followed, one step at a time and
// relative to the link's own directory, so that no absolute working
// directory is needed (it may be longer than a path can be).
fs::path resolve_links(const fs::path& path) {
  fs::path current = path;
  for (int step = 0; step <= kMaxLinks; ++step) {
    FileStamp stamp;
    if (!stat_path(current, false, stamp)) {
      if (errno == ENOENT) return current;
      throw RunError("cannot follow the link " + quoted(path) + ": " +
                     error_text(errno));
    }
    if (!stamp.link) return current;
    std::string target;
    if (!read_link(current, target))
      throw RunError("cannot follow the link " + quoted(path) + ": " +
                     error_text(errno));
    const fs::path next = fs::u8path(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw RunError("cannot follow the link " + quoted(path) +
                 ": too many links in a row");
}

}  // namespace

std::string read_exchange_file(const fs::path& path) {
  FileStamp before;
  if (!stat_path(path, true, before)) {
    const int error = errno;
    FileStamp link;
    if (error == ENOENT && stat_path(path, false, link) && link.link)
      throw RunError(quoted(path) + " is a link to nothing");
    if (error == ENOENT) throw RunError(missing(path), false);
    throw RunError("cannot read " + quoted(path) + ": " + error_text(error));
  }
  // Opening a FIFO or device would block or never end.
  if (!before.regular) throw RunError(quoted(path) + " is not a regular file");
  const int fd = open_for_reading(path);
  if (fd < 0)
    throw RunError("cannot open " + quoted(path) + ": " + error_text(errno));
  FileStamp opened;
  bool read_ok = stat_descriptor(fd, opened);
  int error = errno;
  std::string bytes;
  bool same = read_ok && opened.regular;
  if (same) {
    bytes.resize(static_cast<size_t>(opened.size));
    size_t filled = 0;
    while (filled < bytes.size()) {
      const long n = read_some(fd, &bytes[filled], bytes.size() - filled);
      if (n <= 0) {
        read_ok = n == 0;
        error = errno;
        break;
      }
      filled += static_cast<size_t>(n);
    }
    // The end must be where the size said: one more byte means it grew.
    char probe;
    same = filled == bytes.size() && read_ok && read_some(fd, &probe, 1) == 0;
    FileStamp after;
    same = same && stat_descriptor(fd, after) && after.size == opened.size &&
           after.mtime_ns == opened.mtime_ns;
  }
  close_file(fd);
  if (!read_ok)
    throw RunError("cannot read " + quoted(path) + ": " + error_text(error));
  if (!same) throw RunError(changed(path));
  return bytes;
}

void replace_file(const fs::path& path, const std::string& shown,
                  const std::function<void(const BlockSink&)>& produce) {
  const fs::path target = resolve_links(path);
  FileStamp old;
  uint32_t mode = 0;
  if (stat_path(target, true, old)) {
    mode = old.mode;
    // A device or FIFO named as the preview would be replaced by a file.
    if (!old.regular) throw RunError(shown + " is not a regular file");
    // As a truncating open would have refused: read-only, or not this
    // user's to write. The owner's write bit counts even for root, which
    // may write anything: a protected file stays as the user protected it.
    if ((old.mode & 0200) == 0) throw RunError(shown + " is read-only");
    if (!may_write(target))
      throw RunError(shown + (errno == EROFS
                                  ? " is on a read-only file system"
                                  : " belongs to another user who has not "
                                    "allowed this user to write it"));
  } else if (errno == ENOENT) {
    mode = default_mode();
  } else {
    throw RunError("cannot read the status of " + shown + ": " +
                   error_text(errno));
  }

  remove_leftover_temp_files(target);
  TempFile temp(target, shown);
  produce([&](std::string_view block) { temp.write(block); });
  temp.commit(mode);
}
