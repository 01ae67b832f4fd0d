// The exchange file on disk: its name, and reading it whole as bytes,
// checked against changes while it is read.
#pragma once

#include <filesystem>
#include <string>

#include "file_system.h"

inline constexpr char kExchangeFileName[] = "jwc_temp.txt";

struct ExchangeFile {
  std::string bytes;
  FileStamp stamp;  // of the file as it was read: what replacing checks
};

// Reads the whole file as bytes, into memory of exactly its size. Throws
// RunError when it is missing, not a regular file, cannot be read, or
// changed while it was read, or when there is not memory for it.
ExchangeFile read_exchange_file(const std::filesystem::path& path);
