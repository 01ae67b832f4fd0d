// Replacing a file, the exchange file or the preview, through a temporary
// file beside it, so that a reader only ever finds the old bytes or the
// complete new ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "block_writer.h"
#include "file_system.h"

// Writes what `produce` sends to its sink into a temporary file beside
// `path` (beside the file a link names, which is the one replaced) and
// commits it over `path` with the old file's owner, permissions and
// extended attributes. `shown` names the file in messages. Refuses, before
// writing anything, a file this process may not write. When `read` is
// given, the file must still be the one read, with the same size and
// modification time, just before it is replaced: a write made meanwhile
// stops the run instead of being lost. On any failure `path` keeps its
// bytes and the temporary file is gone (or the message names it), and the
// error is rethrown (as RunError for I/O failures).
void replace_file(const std::filesystem::path& path, const std::string& shown,
                  const std::function<void(const BlockSink&)>& produce,
                  const FileStamp* read = nullptr);
