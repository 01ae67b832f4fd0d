// The exchange file on disk: reading it whole as bytes, splitting it into
// lines, and replacing it atomically so that the host only ever finds the
// old bytes or the complete new ones.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

inline constexpr char kExchangeFileName[] = "jwc_temp.txt";

// Reads the whole file as bytes. Throws std::runtime_error when it is
// missing, not a regular file, or cannot be read.
std::string read_exchange_file(const std::filesystem::path& path);

// Takes the next line off the front of `rest` and returns it. A line ends
// at LF; a CR directly before the LF is dropped, any other byte kept. A last
// line without LF counts; the end after a final LF adds nothing, so stop
// when `rest` is empty. The view points into the same bytes.
std::string_view next_line(std::string_view& rest);


// Receives the new content block by block.
using BlockSink = std::function<void(std::string_view)>;

// Writes what `produce` sends to its sink into a new, exclusively created
// temporary file beside `path`, then renames it over `path`. On any failure
// the temporary file is removed, `path` keeps its bytes, and the error is
// rethrown (as std::runtime_error for I/O failures).
void replace_file(const std::filesystem::path& path,
                  const std::function<void(const BlockSink&)>& produce);
