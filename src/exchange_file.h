// The exchange file on disk: its name, and reading it whole as bytes,
// checked against changes while it is read.
#pragma once

#include <filesystem>
#include <string>

inline constexpr char kExchangeFileName[] = "jwc_temp.txt";

// Reads the whole file as bytes, into memory of exactly its size. Throws
// RunError when it is missing, not a regular file, cannot be read, or
// changed while it was read.
std::string read_exchange_file(const std::filesystem::path& path);
