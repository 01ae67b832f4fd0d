#include "replace_file.h"

#include <new>
#include <optional>
#include <system_error>

#include "file_system.h"
#include "message.h"
#include "still_as_read.h"
#include "temp_file.h"

namespace {

// Linux's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// The file the bytes live in, and its status when it exists.
struct Resolved {
  fs::path file;
  bool found = false;
  FileStamp stamp;
};

// A link is followed, one step at a time and relative to the link's own
// directory, so that no absolute working directory is needed (it may be
// longer than a path can be).
Resolved resolve_links(const fs::path& path) {
  fs::path current = path;
  for (int step = 0; step <= kMaxLinks; ++step) {
    FileStamp stamp;
    std::error_code error;
    if (!stat_path(current, false, stamp, error)) {
      if (error == std::errc::no_such_file_or_directory)
        return {current, false, {}};
      if (error == std::errc::filename_too_long)
        throw RunError("the name " + quoted_path(current) +
                       " is longer than the system allows");
      throw RunError((step == 0 ? "cannot read the status of "
                                : "cannot follow the link ") +
                     quoted_path(path) + ": " + error_text(error));
    }
    if (!stamp.link) return {current, true, stamp};
    std::string target;
    if (!read_link(current, target, error))
      throw RunError("cannot follow the link " + quoted_path(path) + ": " +
                     error_text(error));
    const fs::path next = fs::u8path(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw RunError("cannot follow the link " + quoted_path(path) +
                 ": too many links in a row");
}

// Why this process may not write the file, as a truncating open would
// have refused it.
std::string not_writable(const std::string& shown,
                         const std::error_code& error) {
  if (error == std::errc::read_only_file_system)
    return shown + " is on a read-only file system";
  if (error == std::errc::permission_denied)
    return shown +
           " belongs to another user who has not allowed this user to "
           "write it";
  // The one case where access is refused for want of a right no user has.
  if (error == std::errc::operation_not_permitted)
    return shown + " is marked immutable, so no one may change it";
  return "cannot tell whether " + shown +
         " may be written: " + error_text(error);
}

bool still_the_one_read(const fs::path& path, const FileStamp& read) {
  FileStamp now;
  std::error_code error;
  return stat_path(path, true, now, error) && same_stamp(now, read);
}

}  // namespace

ReplaceTarget check_replaceable(const fs::path& path, const std::string& shown,
                                uint64_t new_size) {
  ReplaceTarget target;
  const Resolved resolved = resolve_links(path);
  target.file = resolved.file;
  // What is no link has the status its link status gave, and what it
  // found missing is.
  target.exists = resolved.found;
  target.old = resolved.stamp;
  FileStamp through;
  std::error_code ignored;
  // A link to what no path names, as /dev/stdout to a pipe.
  if (!target.exists && stat_path(path, true, through, ignored) &&
      !through.regular)
    throw RunError(shown + " is not a regular file");
  if (target.exists) {
    const FileStamp& old = target.old;
    if (old.directory) throw RunError(shown + " is a directory");
    // A device or FIFO named as the preview would be replaced by a file.
    if (!old.regular) throw RunError(shown + " is not a regular file");
    // The owner's write bit counts even for root, which may write
    // anything: a protected file stays as the user protected it.
    if ((old.mode & 0200) == 0)
      throw RunError(shown + " is read-only; " +
                     how_to_allow_writing(target.file.u8string()));
    std::error_code error;
    if (!may_write(target.file, error))
      throw RunError(not_writable(shown, error));
    if (held_open_elsewhere(target.file))
      throw RunError(open_in_another_program(shown));
  }
  std::error_code error;
  fs::path directory = target.file.parent_path();
  if (directory.empty()) directory = ".";
  if (!may_create_in(directory, error) &&
      error != std::errc::no_such_file_or_directory)
    throw RunError("cannot replace " + shown +
                   ": its directory is not writable (the file itself may be), "
                   "so no new version can be made beside it; " +
                   how_to_allow_creating(directory.u8string()));
  uint64_t free = 0;
  if (free_space(directory, free, error) && new_size > free)
    throw RunError(new_version_of(shown) + " would be at least " +
                   size_words(new_size) + "; its disk has " + size_words(free) +
                   " free");
  const uint64_t limit = file_size_limit();
  if (new_size > limit)
    throw RunError(new_version_of(shown) + " would be at least " +
                   size_words(new_size) +
                   ", more than the file size limit of " + size_words(limit));
  return target;
}

void replace_file(const fs::path& path, const std::string& shown,
                  const NewFileSize& size,
                  const std::function<void(const PositionedSink&)>& produce,
                  const ReplaceChecks& checks) {
  const FileStamp* read = checks.read;
  std::optional<TempFile> temp;
  // What the failure is reported as: a file changed meanwhile is the real
  // cause of what failed on it; and the temporary file left behind, if it
  // could not be removed, is named.
  const auto reported = [&](RunError failure) {
    if (read && !still_the_one_read(path, *read))
      failure = RunError(changed_while_read(path));
    const std::string left = temp ? temp->roll_back() : "";
    return RunError(failure.what() + left, failure.file_unchanged,
                    failure.kind);
  };
  try {
    const ReplaceTarget target = check_replaceable(path, shown, size.least);
    // The file was read, so it exists: missing now, it was moved or removed
    // meanwhile, and a new file would not have its owner and rights.
    if (read && !target.exists) throw RunError(changed_while_read(path));
    remove_leftover_temp_files(target.file);
    temp.emplace(target.file, shown, size.expected);
    produce([&](uint64_t offset, std::string_view block) {
      temp->write_at(offset, block);
    });
    // The umask, read only by setting it twice, matters only for a new file.
    temp->finish(target.exists ? &target.old : nullptr,
                 target.exists ? 0 : default_mode());
    if (read)
      check_still_as_read(path, *read, checks.read_bytes, temp->created());
    temp->commit();
  } catch (const RunError& e) {
    throw reported(e);
  } catch (const std::bad_alloc&) {
    throw reported(RunError("not enough memory to write the new " + shown));
  } catch (const std::exception& e) {
    // Whatever failed, a temporary file that stays is named.
    throw reported(RunError(e.what()));
  }
}
