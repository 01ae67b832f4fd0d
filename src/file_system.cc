// What the platform layer shares between its POSIX and Windows halves:
// arithmetic on the stamps both of them produce.
#include "file_system.h"

#include <algorithm>

namespace {

// How far a file system's clock may lag the moment a time is asked for:
// Linux stamps files with its clock tick (up to 10 ms), and a server
// stamps them with its own.
constexpr int64_t kClockTick = int64_t{20} * 1000 * 1000;

}  // namespace

bool later_change_shows(const FileStamp& read, const FileStamp& fresh,
                        int64_t step_ns) {
  if (read.taken_ns == 0 || fresh.taken_ns < read.taken_ns || step_ns <= 0)
    return false;
  // The file system's clock when `read` was taken, at the least: the fresh
  // file's creation time less the time that has passed since, and a tick.
  const int64_t fresh_made = std::min(fresh.mtime_ns, fresh.ctime_ns);
  const int64_t clock_then =
      fresh_made - (fresh.taken_ns - read.taken_ns) - kClockTick;
  // A change made once that clock has passed the step of the file's last
  // change gets a later time, whatever the rounding.
  const int64_t last_change = std::max(read.mtime_ns, read.ctime_ns);
  return clock_then >= last_change + step_ns;
}
