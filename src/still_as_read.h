// Whether a file is still the one that was read, just before a new version
// replaces it: the same file, size and times, and, where those cannot rule
// a change out (coarse timestamps, a change within the run), the same
// bytes. The same check on every platform; the platform layer says when
// the stamps suffice.
#pragma once

#include <filesystem>
#include <string_view>

#include "file_system.h"

// Throws RunError with the message for a file changed while it was read
// when the file at `path` is gone, another file, or not `read` and
// `bytes` any more, and with the reason when it cannot be checked.
// `fresh` is the stamp of a file made since on the same file system (the
// temporary file), whose times are that file system's clock.
void check_still_as_read(const std::filesystem::path& path,
                         const FileStamp& read, std::string_view bytes,
                         const FileStamp& fresh);

// Whether `now` is the same file as `read`, of the same size and times.
bool same_stamp(const FileStamp& now, const FileStamp& read);
