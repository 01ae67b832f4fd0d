// Replacing a file, the exchange file or the preview, through a temporary
// file beside it, so that a reader only ever finds the old bytes or the
// complete new ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "block_writer.h"

// Writes what `produce` sends to its sink into a temporary file beside
// `path` (beside the file a link names, which is the one replaced) and
// commits it over `path` with the old file's permissions. `shown` names
// the file in messages. Refuses, before writing anything, a file this
// process may not write. On any failure `path` keeps its bytes and the
// temporary file is gone, and the error is rethrown (as RunError for I/O
// failures).
void replace_file(const std::filesystem::path& path, const std::string& shown,
                  const std::function<void(const BlockSink&)>& produce);
