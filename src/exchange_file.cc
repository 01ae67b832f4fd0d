// Reading the exchange file, in binary mode: line ends are handled by the
// records, so a Linux build reads exactly what a Windows build does, and a
// 0x1A byte is data rather than an end of file.
#include "exchange_file.h"

#include <new>
#include <system_error>

#include "file_system.h"
#include "message.h"

namespace {

std::string missing(const fs::path& path) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return "there is no " + quoted_path(path) + " in " +
         (ec ? std::string("the current directory") : quoted_path(here)) +
         ": start gradbands in the directory that holds the exchange file";
}

}  // namespace

ExchangeFile read_exchange_file(const fs::path& path) {
  FileStamp before;
  std::error_code error;
  if (!stat_path(path, true, before, error)) {
    FileStamp link;
    std::error_code ignored;
    const bool absent = error == std::errc::no_such_file_or_directory;
    if (absent && stat_path(path, false, link, ignored) && link.link)
      throw RunError(quoted_path(path) + " is a link to nothing");
    if (absent) throw RunError(missing(path), false);
    throw RunError("cannot read " + quoted_path(path) + ": " +
                   error_text(error));
  }
  // Opening a FIFO or device would block or never end.
  if (before.directory) throw RunError(quoted_path(path) + " is a directory");
  if (!before.regular)
    throw RunError(quoted_path(path) + " is not a regular file");
  const int fd = open_for_reading(path, error);
  if (fd < 0 && is_sharing_violation(error))
    throw RunError(open_in_another_program(quoted_path(path)));
  if (fd < 0)
    throw RunError("cannot open " + quoted_path(path) + ": " +
                   error_text(error));
  ExchangeFile file;
  FileStamp& opened = file.stamp;
  std::string& bytes = file.bytes;
  bool read_ok = stat_descriptor(fd, opened, error);
  bool same = read_ok && opened.regular;
  if (same) {
    try {
      bytes.resize(static_cast<size_t>(opened.size));
    } catch (const std::bad_alloc&) {
      std::error_code ignored;
      close_file(fd, ignored);
      throw RunError("not enough memory to read " + quoted_path(path) + " (" +
                     size_words(opened.size) + ")");
    }
    size_t filled = 0;
    while (filled < bytes.size()) {
      const long n =
          read_some(fd, &bytes[filled], bytes.size() - filled, error);
      if (n <= 0) {
        read_ok = n == 0;
        break;
      }
      filled += static_cast<size_t>(n);
    }
    // The end must be where the size said: one more byte means it grew.
    char probe;
    same = filled == bytes.size() && read_ok;
    if (same) {
      const long more = read_some(fd, &probe, 1, error);
      read_ok = more >= 0;
      same = more == 0;
    }
    FileStamp after;
    if (same && !stat_descriptor(fd, after, error)) {
      std::error_code ignored;
      close_file(fd, ignored);
      throw RunError("cannot read the status of " + quoted_path(path) + ": " +
                     error_text(error));
    }
    same = same && after.size == opened.size &&
           after.mtime_ns == opened.mtime_ns &&
           after.ctime_ns == opened.ctime_ns;
  }
  std::error_code ignored;
  close_file(fd, ignored);
  if (!read_ok)
    throw RunError("cannot read " + quoted_path(path) + ": " +
                   error_text(error));
  if (!same) throw RunError(changed_while_read(path));
  return file;
}
