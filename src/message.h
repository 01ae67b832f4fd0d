// The run's messages: texts from outside the program (arguments, file
// names, record lines) quoted with control bytes escaped so that every
// message stays one line; the wordings several modules share (sizes, the
// nearest known word); and the error that carries a message, and the kind
// of failure that decides the exit status, to main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// `text` in double quotes, `"` escaped as \", control bytes as \xNN, cut
// after `max_bytes` bytes with "..." when longer. Backslashes stay as they
// are: they are Windows' path separator.
std::string quoted_text(std::string_view text, size_t max_bytes = 200);

// A command-line argument quoted for a message, cut shorter so that one
// line of message stays readable.
inline std::string quoted_argument(std::string_view text) {
  return quoted_text(text, 60);
}

// A file name as quoted_text quotes it, in UTF-8.
std::string quoted_path(const std::filesystem::path& path);

// The message for a file that changed while it was read or converted.
std::string changed_while_read(const std::filesystem::path& path);

// The message for a file another program holds open so that it cannot be
// read or replaced; `shown` is its quoted name.
std::string open_in_another_program(const std::string& shown);

// "the new \"jwc_temp.txt\"" for `shown` "\"jwc_temp.txt\"", and
// "the new preview \"p.svg\"" for "the preview \"p.svg\"".
inline std::string new_version_of(const std::string& shown) {
  return "the new " + (shown.rfind("the ", 0) == 0 ? shown.substr(4) : shown);
}
// Text from the exchange file (a record, or a field of one) quoted as
// quoted_text does, at most 80 bytes, and turned from the system's own
// encoding into UTF-8 (see system_text_to_utf8).
std::string quoted_record(std::string_view text);

// Edits from `a` to `b` (a letter added, removed or changed, or two
// neighbours swapped), for suggesting the nearest of a few known words.
size_t edit_distance(std::string_view a, std::string_view b);

// A size as people read it: "212 bytes", "3.4 MB", "214 GB" (decimal
// units, as disks are sold).
std::string size_words(uint64_t bytes);

// What went wrong, as the exit status tells it.
enum class Failure {
  file = 1,   // the exchange file or the preview: missing, bad, not writable
  usage = 2,  // the command line
};

// A failure worded for the user. `file_unchanged` is false when the
// exchange file may not have kept its bytes or was never there, so the
// message must not claim it was left unchanged.
struct RunError : std::runtime_error {
  explicit RunError(const std::string& what, bool file_unchanged = true,
                    Failure kind = Failure::file)
      : std::runtime_error(what), file_unchanged(file_unchanged), kind(kind) {}
  bool file_unchanged;
  Failure kind;
};

// A command-line mistake: nothing has been touched yet.
inline RunError UsageError(const std::string& what) {
  return RunError(what, true, Failure::usage);
}
