// The temporary file a new version is written to before it replaces the
// old one: created beside its target, private and locked from its first
// byte, then either committed over the target by rename or rolled back.
//
// Contract, step by step:
//  - create: a new file "<target>.<16 hex digits>.tmp", the first free of
//    16 fixed names (the sweep looks there), owner-only, held
//    with an exclusive lock while this object lives, so that the leftover
//    sweep of another run never takes it; a file it made and could not
//    lock is removed again;
//  - write_at: every byte or an exception, from several threads at once if
//    need be, disk space reserved as reservation_end says (at finish,
//    what is not used is given back when it is more than kKeptReserve);
//  - finish: gives it the old file's owner and group (where the process
//    may), mode and extended attributes, and checks that every byte is on
//    the file and that no write error is left to surface at close; a file
//    whose access control list cannot be carried over, or whose owner
//    cannot be where it has one, is refused rather than handed other rights;
//  - commit: renames it over the target; on Windows, when another program
//    holds the target open, copies it into the target instead (see
//    copy_into_target);
//  - roll_back, or the destructor of an uncommitted file: closes and
//    removes it; the target keeps its bytes. roll_back says so when the
//    file could not be removed.
// A SIGINT, SIGTERM or SIGHUP (on Windows Ctrl+C or closing the console)
// while a temporary file lives removes it before the process ends; one
// that comes while it is being created waits until it can.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "file_system.h"

class TempFile {
 public:
  // `shown` is the target's name as messages give it (quoted);
  // `expected_size` is about the size the file will have, or 0 when
  // unknown. Throws RunError.
  TempFile(const std::filesystem::path& target, std::string shown,
           uint64_t expected_size = 0);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Writes `block` at `offset`. Several threads may write at once, each its
  // own range; disk space is reserved ahead in steps.
  void write_at(uint64_t offset, std::string_view block);
  // `old` is the file to be replaced, or null when there is none, and then
  // the new file gets `default_mode`.
  void finish(const FileStamp* old, uint32_t default_mode);
  void commit();
  // Returns "" when the file is gone, or else a clause for the message
  // naming the file left behind, its size and why it stayed.
  std::string roll_back();
  // Its status when it was made: its times are the file system's clock.
  const FileStamp& created() const { return created_; }

 private:
  bool reserve_up_to(uint64_t end, std::error_code& error);
  void close_descriptor();
  void copy_into_target();
  [[noreturn]] void keep_rescued_copy(const std::string& why);

  std::filesystem::path target_;
  std::string shown_;
  std::filesystem::path path_;
  int fd_ = -1;
  FileStamp created_;
  std::mutex mutex_;   // guards size_ and reserved_ while writes run
  uint64_t size_ = 0;  // the end of the bytes written
  uint64_t reserved_ = 0;
  uint64_t expected_size_ = 0;
  bool done_ = false;
};

// Where the reservation of a file reserved up to `reserved` should end for
// a write that ends at `end`, the file expected to be about `expected`
// bytes (0 when unknown). The first write reserves a little past the
// expectation, so that a good one is covered by one call before any
// thread writes: a reservation made while other threads write holds them
// up (at 1,000 records, reserving just under the expectation and then the
// tail was slower than 8 MiB steps given back at finish), and giving back
// what is left over waits on the disk (about as long for 60 KB as for
// 6 MB). Past it, or with no expectation after a first write reserved
// exactly, the reservation grows in steps of 8 MiB.
uint64_t reservation_end(uint64_t reserved, uint64_t end, uint64_t expected);
// What finish leaves reserved past the end rather than wait for giving it
// back: a little disk space, held until the file is next replaced.
inline constexpr uint64_t kKeptReserve = 1 << 20;

// How many characters a temporary file's name adds to its target's.
size_t temp_name_suffix_length();

// True for the names temporary files of `target_name` get, and only those:
// what the leftover sweep may remove.
bool is_temp_file_name(const std::string& name, const std::string& target_name);

// The name a copy gets when it is the only complete one left and must be
// kept: "jwc_temp.rescued-<8 hex digits>.txt" beside the target, a name no
// sweep takes.
std::filesystem::path rescued_copy_name(const std::filesystem::path& target);

// Removes the temporary files a killed run left beside `target`: names of
// exactly the temporary pattern (in a large folder, only the fixed names
// runs take, so that the folder is not listed), regular files of this user,
// not locked by a living run. Failures are ignored: the sweep only tidies.
void remove_leftover_temp_files(const std::filesystem::path& target);
