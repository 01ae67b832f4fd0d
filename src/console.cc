#include "console.h"

#include <algorithm>
#include <cwctype>

bool should_wait_for_enter(Printed printed, const ConsoleFacts& facts) {
  const bool reached_window =
      printed == Printed::failure       ? facts.error_is_console
      : printed == Printed::information ? facts.output_is_console
                                        : false;
  return reached_window && facts.input_is_console && facts.window_visible &&
         std::all_of(
             facts.others.begin(), facts.others.end(),
             [](const ConsoleProcess& p) { return p.ends_with_its_batch; });
}

namespace {

// Where the first argument (the program, quoted or not) ends.
size_t after_program(const std::wstring& line) {
  size_t i = 0;
  while (i < line.size() && line[i] == L' ') ++i;
  if (i < line.size() && line[i] == L'"') {
    const size_t close = line.find(L'"', i + 1);
    return close == std::wstring::npos ? line.size() : close + 1;
  }
  while (i < line.size() && line[i] != L' ' && line[i] != L'\t' &&
         line[i] != L'/')
    ++i;
  return i;
}

}  // namespace

bool runs_one_command(const std::wstring& command_line) {
  // cmd reads switches up to the first word that is not one: "/c" or "/k"
  // ends them, the rest is the command.
  for (size_t i = after_program(command_line); i < command_line.size(); ++i) {
    const wchar_t c = command_line[i];
    if (c == L' ' || c == L'\t') continue;
    if (c != L'/') return false;
    if (i + 1 == command_line.size()) return false;
    const wchar_t option = std::towlower(command_line[i + 1]);
    if (option == L'c') return true;
    if (option == L'k') return false;
    // Another switch ("/d", "/q", "/s", "/e:on", ...): skip to its end.
    ++i;
    while (i + 1 < command_line.size() && command_line[i + 1] != L' ' &&
           command_line[i + 1] != L'/')
      ++i;
  }
  return false;
}

namespace {

// East Asian wide characters (CJK, kana, Hangul, fullwidth forms) take
// two cells of a console line.
bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Console cells, not bytes: a character takes one, a wide one two.
size_t columns(const std::string& text) {
  size_t cells = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0xC0   ? 1
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                                        : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    cells += is_wide(c) ? 2 : 1;
    i += length;
  }
  return cells;
}

std::string wrap_line(const std::string& text, size_t width) {
  if (columns(text) <= width) return text;
  constexpr char kIndent[] = "  ";
  std::string out;
  size_t used = 0;    // columns on the current line
  bool fresh = true;  // nothing but the indent on it yet
  for (size_t i = 0; i <= text.size();) {
    const size_t space = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, space - i);
    const size_t length = columns(word);
    if (!fresh && used + 1 + length > width) {
      out += '\n';
      out += kIndent;
      used = sizeof kIndent - 1;
      fresh = true;
    }
    if (!fresh) {
      out += ' ';
      ++used;
    }
    out += word;
    used += length;
    fresh = false;
    i = space + 1;
  }
  return out;
}

}  // namespace

std::string wrap_to_width(const std::string& text, size_t width) {
  if (width < 20) return text;
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find('\n', start), text.size());
    out += wrap_line(text.substr(start, end - start), width);
    if (end == text.size()) return out;
    out += '\n';
    start = end + 1;
  }
}
