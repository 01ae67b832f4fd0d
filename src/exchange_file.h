// The exchange file on disk: reading it whole as bytes, checked against
// changes while it is read, and replacing it through a temporary file so
// that the host only ever finds the old bytes or the complete new ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "block_writer.h"

inline constexpr char kExchangeFileName[] = "jwc_temp.txt";

// Reads the whole file as bytes, into memory of exactly its size. Throws
// RunError when it is missing, not a regular file, cannot be read, or
// changed while it was read.
std::string read_exchange_file(const std::filesystem::path& path);

// Writes what `produce` sends to its sink into a temporary file beside
// `path` (beside the file a link names, which is the one replaced) and
// commits it over `path` with the old file's permissions. `shown` names
// the file in messages. Refuses, before writing anything, a file this
// process may not write. On any failure `path` keeps its bytes and the
// temporary file is gone, and the error is rethrown (as RunError for I/O
// failures).
void replace_file(const std::filesystem::path& path, const std::string& shown,
                  const std::function<void(const BlockSink&)>& produce);
