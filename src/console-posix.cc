// Messages on POSIX: standard error as bytes.
#include <cstdio>

#include "console.h"

void print_error(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}
