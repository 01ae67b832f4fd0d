// File I/O for the exchange file, in binary mode throughout: line ends are
// handled here, so a Linux build writes exactly the bytes a Windows build
// does, and a 0x1A byte is data rather than an end of file.
#include "exchange_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& path) {
  return "\"" + path.filename().string() + "\"";
}

std::string errno_text(int error) {
  return error ? std::string(": ") + std::strerror(error) : std::string();
}

// Where the bytes really live: a link is followed so that its target is
// rewritten, as writing through the link always did.
fs::path resolve(const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::path target = fs::canonical(path, ec);
    if (!ec) return target;
  }
  return path;
}

std::string random_suffix() {
  std::random_device device;
  std::mt19937_64 mix((static_cast<uint64_t>(device()) << 32) ^ device());
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(mix()));
  return text;
}

// Paths go to the runtime in its own encoding: wide on Windows, so that a
// directory name outside the ANSI code page still works.
std::FILE* open_file(const fs::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// Fails with EEXIST if the name is taken. C11's "x" mode does this, but
// msvcrt.dll ignores "x" and truncates, so Windows asks for _O_EXCL itself.
std::FILE* create_new_file(const fs::path& path) {
#ifdef _WIN32
  int fd = -1;
  if (_wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
    return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
#else
  return open_file(path, "wbx");
#endif
}

struct TempFile {
  std::FILE* file = nullptr;
  fs::path path;
};

// Created exclusively, so two runs never share a temporary file even if
// their random names collided.
TempFile create_temp_beside(const fs::path& target) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path path = target;
    path += "." + random_suffix() + ".tmp";
    errno = 0;
    if (std::FILE* file = create_new_file(path))
      return {file, path};
    if (errno != EEXIST)
      throw std::runtime_error("cannot create a temporary file beside " +
                               describe(target) + errno_text(errno));
  }
  throw std::runtime_error("cannot find a free temporary file name beside " +
                           describe(target));
}

}  // namespace

std::string read_exchange_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    const bool dangling = fs::is_symlink(fs::symlink_status(path, ec));
    throw std::runtime_error(describe(path) +
                             (dangling ? " is a link to nothing"
                                       : " was not found in this directory"));
  }
  // Opening a FIFO or device would block or never end.
  if (!fs::is_regular_file(status))
    throw std::runtime_error(describe(path) + " is not a regular file");
  errno = 0;
  std::FILE* file = open_file(path, "rb");
  if (!file)
    throw std::runtime_error("cannot open " + describe(path) +
                             errno_text(errno));
  // Sized up front: growing by doubling would need up to twice the file.
  const uintmax_t size = fs::file_size(path, ec);
  std::string bytes(ec ? 0 : static_cast<size_t>(size), '\0');
  size_t filled = 0;
  for (size_t n = 1; n > 0;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + (1 << 16));
    n = std::fread(&bytes[filled], 1, bytes.size() - filled, file);
    filled += n;
  }
  bytes.resize(filled);
  const bool failed = std::ferror(file);
  const int error = errno;
  std::fclose(file);
  if (failed)
    throw std::runtime_error("cannot read " + describe(path) +
                             errno_text(error));
  return bytes;
}

std::string_view next_line(std::string_view& rest) {
  const size_t lf = rest.find('\n');
  std::string_view line = rest.substr(0, lf);
  rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

void replace_file(const fs::path& path,
                  const std::function<void(const BlockSink&)>& produce) {
  const fs::path target = resolve(path);
  std::error_code ec;
  const fs::file_status old_status = fs::status(target, ec);
  // A read-only file stays as the user protected it, on every platform.
  if (fs::exists(old_status) &&
      (old_status.permissions() & fs::perms::owner_write) == fs::perms::none)
    throw std::runtime_error(describe(path) + " is read-only");

  TempFile temp = create_temp_beside(target);
  try {
    produce([&](std::string_view block) {
      errno = 0;
      if (std::fwrite(block.data(), 1, block.size(), temp.file) !=
          block.size())
        throw std::runtime_error("cannot write the new " + describe(path) +
                                 errno_text(errno));
    });
    errno = 0;
    const bool flushed = std::fflush(temp.file) == 0;
    const int flush_error = errno;
    errno = 0;
    const bool closed = std::fclose(temp.file) == 0;
    temp.file = nullptr;
    if (!flushed || !closed)
      throw std::runtime_error("cannot write the new " + describe(path) +
                               errno_text(flushed ? errno : flush_error));
    if (fs::exists(old_status))
      fs::permissions(temp.path, old_status.permissions(), ec);
    fs::rename(temp.path, target, ec);
    if (ec)
      throw std::runtime_error("cannot replace " + describe(path) + ": " +
                               ec.message());
  } catch (...) {
    if (temp.file) std::fclose(temp.file);
    fs::remove(temp.path, ec);
    throw;
  }
}
