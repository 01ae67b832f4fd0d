#include "message.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console.h"

std::string quoted_text(std::string_view text, size_t max_bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < max_bytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += text.size() > max_bytes ? "...\"" : "\"";
  return out;
}

std::string quoted_path(const std::filesystem::path& path) {
  return quoted_text(path.u8string());
}

std::string changed_while_read(const std::filesystem::path& path) {
  return quoted_path(path) +
         " changed while it was being read; run gradbands again once the "
         "program writing it is done";
}

std::string open_in_another_program(const std::string& shown) {
  return shown +
         " is open in another program; close it there and run gradbands "
         "again";
}

std::string quoted_record(std::string_view text) {
  // Quoted first: the escapes and quotes are ASCII, the same in every ANSI
  // code page, and no double-byte character holds a quote or control byte.
  return system_text_to_utf8(quoted_text(text, 80));
}

std::string size_words(uint64_t bytes) {
  if (bytes < 1000)
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  while (value >= 999.95 && unit < 5) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value,
                units[unit]);
  return text;
}

size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table, the two before and this one, so that a long
  // argument (up to 128 KiB) against each of the words to suggest costs no
  // allocation per letter (a whole table took 7 s for the colour names).
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1),
      row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1,
                         last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}
