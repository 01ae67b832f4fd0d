// Messages on POSIX: standard error and standard output as bytes.
#include <cstdio>

#include "console.h"

std::string system_text_to_utf8(const std::string& text) { return text; }

void print_error(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool print_output(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}
