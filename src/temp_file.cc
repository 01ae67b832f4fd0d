#include "temp_file.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

#include "file_system.h"
#include "message.h"

namespace {

constexpr size_t kSuffixDigits = 16;

std::string random_suffix() {
  std::random_device device;
  std::mt19937_64 mix((static_cast<uint64_t>(device()) << 32) ^ device());
  char text[kSuffixDigits + 1];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(mix()));
  return text;
}

constexpr char kTempExtension[] = ".tmp";

// A temporary file takes the first free of a few fixed names, so that the
// next run finds what a killed one left by its name, without listing the
// user's folder.
constexpr int kNameSlots = 16;

fs::path slot_name(const fs::path& target, int slot) {
  char text[kSuffixDigits + 1];
  std::snprintf(text, sizeof text, "%016x", static_cast<unsigned>(slot));
  fs::path path = target;
  path += std::string(".") + text + kTempExtension;
  return path;
}

// Listing a folder costs time with every file in it (with 10,000 files
// beside it, a 10-record run took 3.5 times as long): only a folder this
// small, a few hundred names, is listed for leftovers of any name.
constexpr uint64_t kListedFolderSize = 32 << 10;

}  // namespace

size_t temp_name_suffix_length() {
  return 1 + kSuffixDigits + sizeof kTempExtension - 1;
}

bool is_temp_file_name(const std::string& name,
                       const std::string& target_name) {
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

uint64_t reservation_end(uint64_t reserved, uint64_t end, uint64_t expected) {
  constexpr uint64_t kReserveStep = 8 << 20;
  if (end <= reserved) return reserved;
  // Without an expectation the first write reserves only itself: 8 MiB for
  // a small file took 10 records from 1.04 times dd to 1.12 to 1.21.
  if (reserved == 0)
    return std::max(end,
                    expected + std::min(expected / 32, UINT64_MAX - expected));
  return std::max(end,
                  reserved + std::min(kReserveStep, UINT64_MAX - reserved));
}

fs::path rescued_copy_name(const fs::path& target) {
  fs::path rescued = target;
  rescued.replace_extension();
  rescued += ".rescued-" + random_suffix().substr(0, 8);
  rescued += target.extension();
  return rescued;
}

namespace {

// The reason in words a user acts on.
std::string reason(const std::error_code& error) {
  if (error == std::errc::no_space_on_device) return "the disk is full";
  if (is_quota_exceeded(error)) return "the disk quota is used up";
  if (error == std::errc::file_too_large)
    return "the file size limit was reached";
  return error_text(error);
}

// "read and write" for the permission bits 6, and so on.
std::string rights_words(uint32_t bits) {
  std::string words;
  for (const auto& [bit, word] :
       {std::pair<uint32_t, const char*>{4, "read"}, {2, "write"}, {1, "run"}})
    if (bits & bit) words += (words.empty() ? "" : " and ") + std::string(word);
  return words;
}

// Who would have fewer rights to a file of `old`'s mode, now owned as
// `now`, than they had: "" when nobody. An owner or group that is not
// carried falls to what others may do (root needs no rights), and the
// group the new file got has its members lose what others had beyond it.
std::string who_would_lose_access(const FileStamp& old, const FileStamp& now) {
  const uint32_t owner = (old.mode >> 6) & 7, group = (old.mode >> 3) & 7,
                 other = old.mode & 7;
  const auto lose = [](const std::string& who, uint32_t rights) {
    return who + " would lose the right to " + rights_words(rights) + " it";
  };
  if (now.owner != old.owner && old.owner != 0 && (owner & ~other))
    return lose(
        "its owner, user " + quoted_text(account_name(false, old.owner)),
        owner & ~other);
  if (now.group != old.group && (group & ~other))
    return lose(
        "the members of group " + quoted_text(account_name(true, old.group)),
        group & ~other);
  if (now.group != old.group && (other & ~group))
    return lose(
        "the members of group " + quoted_text(account_name(true, now.group)),
        other & ~group);
  return "";
}

}  // namespace

namespace {

// Holds back the signals that would remove an armed file until the file is
// armed, so that none can come between its creation and its arming.
struct SignalsHeld {
  SignalsHeld() { hold_cleanup_signals(); }
  ~SignalsHeld() { release_cleanup_signals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace

TempFile::TempFile(const fs::path& target, std::string shown,
                   uint64_t expected_size)
    : target_(target), shown_(std::move(shown)), expected_size_(expected_size) {
  const SignalsHeld held;
  for (int slot = 0; slot < kNameSlots; ++slot) {
    fs::path path = slot_name(target, slot);
    std::error_code error;
    const int fd = create_private(path, error);
    if (fd < 0) {
      if (error == std::errc::file_exists) continue;
      if (error == std::errc::no_such_file_or_directory)
        throw RunError("cannot write " + shown_ +
                       ": its directory does not exist");
      if (error == std::errc::permission_denied ||
          error == std::errc::operation_not_permitted ||
          error == std::errc::read_only_file_system)
        throw RunError("cannot replace " + shown_ +
                       ": its directory is not writable (the file itself may "
                       "be), so no new version can be made beside it");
      throw RunError("cannot create a temporary file beside " + shown_ + ": " +
                     reason(error));
    }
    fd_ = fd;
    path_ = std::move(path);
    std::error_code ignored;
    if (!lock_exclusive(fd, true, error)) {
      const std::string left = roll_back();
      throw RunError("cannot lock the temporary file beside " + shown_ + ": " +
                     error_text(error) + left);
    }
    // The leftover sweep of another run may take the file between its
    // creation and the lock; then it is no longer ours to use or remove.
    FileStamp open, named;
    const bool status_read = stat_descriptor(fd, open, error);
    const bool named_read =
        status_read && stat_path(path_, false, named, error);
    if (!status_read ||
        (!named_read && error != std::errc::no_such_file_or_directory)) {
      const std::string left = roll_back();
      throw RunError("cannot read the status of the temporary file beside " +
                     shown_ + ": " + error_text(error) + left);
    }
    if (!named_read || open.device != named.device ||
        open.inode != named.inode) {
      close_file(fd, ignored);
      fd_ = -1;
      continue;
    }
    created_ = open;
    arm_cleanup(path_, fd_);
    return;
  }
  done_ = true;
  throw RunError("cannot find a free temporary file name beside " + shown_);
}

TempFile::~TempFile() {
  if (!done_) roll_back();
}

void TempFile::write_at(uint64_t offset, std::string_view block) {
  const uint64_t end = offset + block.size();
  std::error_code error;
  if (!reserve_up_to(end, error) ||
      !write_all_at(fd_, offset, block.data(), block.size(), error))
    throw RunError("cannot write " + new_version_of(shown_) + ": " +
                   reason(error));
  const std::lock_guard<std::mutex> lock(mutex_);
  size_ = std::max(size_, end);
}

bool TempFile::reserve_up_to(uint64_t end, std::error_code& error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (end <= reserved_) return true;
  // Where the whole reservation does not fit, the bytes at hand may still.
  const uint64_t step = reservation_end(reserved_, end, expected_size_);
  if (reserve_space(fd_, reserved_, step - reserved_, error)) {
    reserved_ = step;
    return true;
  }
  if (step == end || !reserve_space(fd_, reserved_, end - reserved_, error))
    return false;
  reserved_ = end;
  return true;
}

void TempFile::finish(const FileStamp* old, uint32_t default_mode) {
  std::error_code error;
  // Its owner and group are still those it was made with: only this run
  // changes them.
  const bool owner_carried = !old || carry_owner(fd_, created_, *old, error);
  if (!owner_carried && has_access_control_list(target_))
    throw RunError("cannot give " + new_version_of(shown_) +
                   " the old file's owner and group (" + error_text(error) +
                   "), and its access control list would then give other "
                   "users its rights");
  if (!owner_carried) {
    FileStamp now;
    std::error_code status_error;
    if (!stat_descriptor(fd_, now, status_error))
      throw RunError("cannot read the status of " + new_version_of(shown_) +
                     ": " + error_text(status_error));
    const std::string losing = who_would_lose_access(*old, now);
    if (!losing.empty())
      throw RunError("cannot give " + new_version_of(shown_) +
                     " the old file's owner and group (" + error_text(error) +
                     "): " + losing);
  }
  if (!set_mode(fd_, old ? old->mode : default_mode, error))
    throw RunError("cannot give " + new_version_of(shown_) +
                   " the old file's permissions: " + error_text(error));
  std::string failed;
  if (old && !copy_attributes(target_, fd_, failed, error))
    throw RunError(failed.empty()
                       ? "cannot read the extended attributes of " + shown_ +
                             ": " + error_text(error)
                       : "cannot give " + new_version_of(shown_) +
                             " the old file's extended attribute \"" + failed +
                             "\": " + error_text(error));
  // Every byte on the file, and no write error left for the close: some
  // file systems (network ones) report a full disk or quota only there.
  FileStamp written;
  if (!stat_descriptor(fd_, written, error))
    throw RunError("cannot read the status of " + new_version_of(shown_) +
                   ": " + error_text(error));
  if (written.size != size_)
    throw RunError(new_version_of(shown_) + " holds " +
                   size_words(written.size) + " of the " + size_words(size_) +
                   " written to it");
  if (reserved_ > size_ + kKeptReserve && !release_reserve(fd_, size_, error))
    throw RunError("cannot write " + new_version_of(shown_) + ": " +
                   reason(error));
  const int copy = duplicate(fd_, error);
  if (copy < 0 || !close_file(copy, error))
    throw RunError("cannot write " + new_version_of(shown_) + ": " +
                   reason(error));
}

void TempFile::commit() {
  std::error_code error;
  if (rename_needs_closed_file()) close_descriptor();
  // Once the file is replaced the run has done its work: a signal from the
  // rename on stays pending to the end, so that the status says so.
  hold_cleanup_signals();
  switch (rename_over(path_, target_, error)) {
    case RenameResult::done:
      break;
    case RenameResult::held_open:
      release_cleanup_signals();
      copy_into_target();
      return;
    case RenameResult::failed:
      release_cleanup_signals();
      throw RunError("cannot replace " + shown_ + ": " + error_text(error));
  }
  disarm_cleanup();
  done_ = true;
  // POSIX closes only now: the lock must hold until the rename, or another
  // run's sweep could take the file first. Write errors were seen at the
  // close of the duplicate.
  if (fd_ >= 0) close_file(fd_, error);
  fd_ = -1;
}

void TempFile::close_descriptor() {
  const int fd = fd_;
  fd_ = -1;
  // Closed, its number may be reused at once: the handler must not close
  // it any more, only remove the file.
  arm_cleanup(path_, -1);
  std::error_code error;
  if (!close_file(fd, error))
    throw RunError("cannot write " + new_version_of(shown_) + ": " +
                   reason(error));
}

// Windows only: the target is open in another program that allows writing
// but not replacing, so its bytes are rewritten in place from the
// temporary file. Once truncation has begun the temporary file is the only
// whole copy: from then on nothing removes it, neither a Ctrl+C nor a
// failure, and a failure gives it a name of its own that no sweep takes.
void TempFile::copy_into_target() {
  std::error_code error;
  const int out = open_truncated(target_, error);
  if (out < 0)
    throw RunError(shown_ +
                   " is open in another program; close it there and run "
                   "gradbands again");
  disarm_cleanup();
  const int in = open_for_reading(path_, error);
  bool copied = in >= 0;
  std::string block(1 << 20, '\0');
  for (uint64_t at = 0; copied;) {
    const long n = read_some(in, block.data(), block.size(), error);
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    copied = write_all_at(out, at, block.data(), static_cast<size_t>(n), error);
    at += static_cast<uint64_t>(n);
  }
  std::error_code ignored;
  if (in >= 0) close_file(in, ignored);
  if (!close_file(out, copied ? error : ignored)) copied = false;
  if (!copied) keep_rescued_copy(reason(error));
  // The target holds the new bytes: a copy that cannot be removed only
  // wastes space, and the next run's sweep takes it.
  roll_back();
}

void TempFile::keep_rescued_copy(const std::string& why) {
  done_ = true;
  const fs::path rescued = rescued_copy_name(target_);
  std::error_code error;
  const fs::path& kept =
      rename_no_replace(path_, rescued, error) ? rescued : path_;
  throw RunError("cannot rewrite " + shown_ + " in place (" + why +
                     "); its new content is kept in " + quoted_path(kept),
                 false);
}

std::string TempFile::roll_back() {
  if (done_) return "";
  done_ = true;
  std::error_code error;
  if (fd_ >= 0) close_file(fd_, error);
  fd_ = -1;
  const bool removed = remove_file(path_, error) ||
                       error == std::errc::no_such_file_or_directory;
  disarm_cleanup();
  if (removed) return "";
  return "; its temporary file " + quoted_path(path_) + " (" +
         size_words(size_) + ") could not be removed (" + error_text(error) +
         ") and is left behind";
}

void remove_leftover_temp_files(const fs::path& target) {
  fs::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  const auto remove_if_left = [](const fs::path& path) {
    FileStamp stamp;
    std::error_code error;
    if (stat_path(path, false, stamp, error) && stamp.regular &&
        stamp.owner == effective_user())
      remove_if_unlocked(path);
  };
  std::vector<std::string> names;
  if (!small_directory_names(directory, kListedFolderSize, names)) {
    for (int slot = 0; slot < kNameSlots; ++slot)
      remove_if_left(slot_name(target, slot));
    return;
  }
  const std::string target_name = target.filename().u8string();
  for (const std::string& name : names)
    if (is_temp_file_name(name, target_name))
      remove_if_left(directory / fs::u8path(name));
}
