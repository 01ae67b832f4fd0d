// The formatter behind every coordinate the program writes.
#include "fixed6.h"

#include <charconv>

char* format_fixed6(char* out, double value) {
  // to_chars is locale-free and gives the same bytes on every runtime.
  return std::to_chars(out, out + kFixed6MaxChars, value,
                       std::chars_format::fixed, 6)
      .ptr;
}

void append_fixed6(std::string& out, double value) {
  char text[kFixed6MaxChars];
  out.append(text, format_fixed6(text, value));
}
