#include "console.h"

#include <algorithm>
#include <cwctype>

bool should_wait_for_enter(Printed printed, const ConsoleFacts& facts) {
  return printed != Printed::nothing && facts.input_is_console &&
         facts.window_visible &&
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

// Characters, not bytes: UTF-8 continuation bytes take no column.
size_t columns(const std::string& text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string wrap_to_width(const std::string& text, size_t width) {
  if (width < 20 || columns(text) <= width) return text;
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
