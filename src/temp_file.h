// The temporary file a new version is written to before it replaces the
// old one: created beside its target, private and locked from its first
// byte, then either committed over the target by rename or rolled back.
//
// Contract:
//  - create: a new file "<target>.<16 hex digits>.tmp", owner-only, held
//    with an exclusive lock while this object lives, so that the leftover
//    sweep of another run never takes it;
//  - write: every byte or an exception, disk space reserved block by block;
//  - commit: gives it `mode`, closes it (checked), renames it over the
//    target; on Windows, when another program holds the target open, copies
//    it into the target instead (see copy_into_target);
//  - roll_back, or the destructor of an uncommitted file: closes and
//    removes it; the target keeps its bytes.
// A SIGINT, SIGTERM or SIGHUP (on Windows Ctrl+C or closing the console)
// while a temporary file lives removes it before the process ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class TempFile {
 public:
  // `shown` is the target's name as messages give it (quoted). Throws
  // RunError.
  TempFile(const std::filesystem::path& target, std::string shown);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void write(std::string_view block);
  void commit(uint32_t mode);
  void roll_back();

 private:
  void close_descriptor();
  void copy_into_target();
  [[noreturn]] void keep_rescued_copy(const std::string& why);

  std::filesystem::path target_;
  std::string shown_;
  std::filesystem::path path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool done_ = false;
};

// Removes the temporary files a killed run left beside `target`: names of
// exactly the temporary pattern, regular files of this user, not locked by
// a living run. Failures are ignored: the sweep only tidies.
void remove_leftover_temp_files(const std::filesystem::path& target);
