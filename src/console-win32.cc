// The Windows console: wide text in and out, and what it takes to keep a
// window open until the user has read a message.
#include <windows.h>

#include <cstdio>

#include "console.h"

namespace {

constexpr DWORD kLongestWaitMs = 10 * 60 * 1000;

std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      text.data(), n);
  return text;
}

std::string utf8(const wchar_t* text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), n, nullptr, nullptr);
  bytes.pop_back();  // the terminator
  return bytes;
}

}  // namespace

void print_error(const std::string& line) {
  // A console shows wide text as it is; bytes would pass through the
  // console's code page. Redirected output gets the UTF-8 bytes.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
    const std::wstring text = wide(line);
    DWORD written;
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

ConsoleFacts read_console_facts() {
  ConsoleFacts facts;
  DWORD processes[2];
  facts.only_process = GetConsoleProcessList(processes, 2) == 1;
  DWORD mode;
  facts.input_is_console =
      GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  const HWND window = GetConsoleWindow();
  facts.window_visible = window && IsWindowVisible(window);
  return facts;
}

void wait_for_enter() {
  print_error("Press Enter to close this window.\n");
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // Keys pressed before the failure are not an answer.
  FlushConsoleInputBuffer(input);
  const ULONGLONG deadline = GetTickCount64() + kLongestWaitMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline ||
        WaitForSingleObject(input, static_cast<DWORD>(deadline - now)) !=
            WAIT_OBJECT_0)
      return;
    INPUT_RECORD record;
    DWORD n = 0;
    if (!ReadConsoleInputW(input, &record, 1, &n)) return;
    if (n == 1 && record.EventType == KEY_EVENT &&
        record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN)
      return;
  }
}

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));
  return args;
}

