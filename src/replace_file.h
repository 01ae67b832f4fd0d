// Replacing a file, the exchange file or the preview, through a temporary
// file beside it, so that a reader only ever finds the old bytes or the
// complete new ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "block_writer.h"
#include "file_system.h"

// The file a replacement works on, found and checked before anything is
// written.
struct ReplaceTarget {
  std::filesystem::path file;  // the file a link names, or the path itself
  bool exists = false;
  FileStamp old;  // its status when it exists
};

// Every check a replacement makes before it writes anything: the link
// followed, the file's kind and its write permission, the directory's,
// another program holding it open (Windows), and room for `new_size` bytes
// (at least what the new version will need) on the disk and under the
// file-size limit. Throws RunError with the message the replacement gives,
// so that a dry run can tell what the real one would meet.
ReplaceTarget check_replaceable(const std::filesystem::path& path,
                                const std::string& shown, uint64_t new_size);

// What a replacement checks besides the file: the file it was read from.
struct ReplaceChecks {
  // When given, the file must still be the one read, with the same size
  // and times, just before it is replaced, and must exist then: a write
  // made meanwhile stops the run instead of being lost.
  const FileStamp* read = nullptr;
  // The bytes read: where the stamps cannot rule a change out (coarse
  // timestamps, a change within the run), the file must still hold these.
  std::string_view read_bytes;
};

// How large the new version will be: at least `least` bytes, which the
// disk and the file-size limit are checked for, and about `expected` (0
// when unknown), which disk space is reserved for.
struct NewFileSize {
  uint64_t least = 0;
  uint64_t expected = 0;
};

// Checks as check_replaceable does (for `size.least`), then writes what
// `produce` sends to its sink (from several threads at once if it likes, each
// block at its offset) into a temporary file beside `path` (beside the file a
// link names, which is the one replaced) and commits it over `path` with the
// old file's owner, permissions and extended attributes. `shown` names the file
// in messages. Refuses, before writing anything, a file this process may
// not write. On any failure `path` keeps its bytes and the temporary file
// is gone (or the message names it), and a RunError says what failed.
// From the rename on, the signals that would remove a
// temporary file are held, so that a run that ends now ends with its
// status; a caller that goes on lets them through
// (release_cleanup_signals).
void replace_file(const std::filesystem::path& path, const std::string& shown,
                  const NewFileSize& size,
                  const std::function<void(const PositionedSink&)>& produce,
                  const ReplaceChecks& checks = {});
