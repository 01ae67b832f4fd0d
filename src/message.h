// Texts from outside the program (arguments, record lines) as they appear
// in its one-line messages: quoted, with control bytes escaped so that the
// message stays one line, and cut short when long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string quoted_text(std::string_view text, size_t max_bytes);
