#include "replace_file.h"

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

// The file the bytes live in: a link is followed, one step at a time and
// relative to the link's own directory, so that no absolute working
// directory is needed (it may be longer than a path can be).
fs::path resolve_links(const fs::path& path) {
  fs::path current = path;
  for (int step = 0; step <= kMaxLinks; ++step) {
    FileStamp stamp;
    std::error_code error;
    if (!stat_path(current, false, stamp, error)) {
      if (error == std::errc::no_such_file_or_directory) return current;
      throw RunError("cannot follow the link " + quoted(path) + ": " +
                     error_text(error));
    }
    if (!stamp.link) return current;
    std::string target;
    if (!read_link(current, target, error))
      throw RunError("cannot follow the link " + quoted(path) + ": " +
                     error_text(error));
    const fs::path next = fs::u8path(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw RunError("cannot follow the link " + quoted(path) +
                 ": too many links in a row");
}

}  // namespace

void replace_file(const fs::path& path, const std::string& shown,
                  const std::function<void(const BlockSink&)>& produce) {
  const fs::path target = resolve_links(path);
  FileStamp old;
  uint32_t mode = 0;
  std::error_code error;
  if (stat_path(target, true, old, error)) {
    mode = old.mode;
    // A device or FIFO named as the preview would be replaced by a file.
    if (!old.regular) throw RunError(shown + " is not a regular file");
    // As a truncating open would have refused: read-only, or not this
    // user's to write. The owner's write bit counts even for root, which
    // may write anything: a protected file stays as the user protected it.
    if ((old.mode & 0200) == 0) throw RunError(shown + " is read-only");
    if (!may_write(target, error))
      throw RunError(shown + (error == std::errc::read_only_file_system
                                  ? " is on a read-only file system"
                                  : " belongs to another user who has not "
                                    "allowed this user to write it"));
  } else if (error == std::errc::no_such_file_or_directory) {
    mode = default_mode();
  } else {
    throw RunError("cannot read the status of " + shown + ": " +
                   error_text(error));
  }

  remove_leftover_temp_files(target);
  TempFile temp(target, shown);
  produce([&](std::string_view block) { temp.write(block); });
  temp.commit(mode);
}
