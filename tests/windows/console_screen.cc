// Test helper for the Windows build: runs a command in a console window of
// its own, of a given width, and writes what that window then shows, line
// by line as UTF-8, to a file: what a user would read there.
// Usage: console_screen OUT WIDTH COMMAND-LINE. Exits with the command's
// exit code (250 and up for its own failures).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      bytes.data(), n, nullptr, nullptr);
  return bytes;
}

HANDLE open_console(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 250;
  FreeConsole();
  if (!AllocConsole()) return 251;
  const HANDLE out = open_console(L"CONOUT$");
  const HANDLE in = open_console(L"CONIN$");
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) return 252;
  const SHORT width = static_cast<SHORT>(std::wcstol(argv[2], nullptr, 10));
  // The window first (it must fit the buffer), then the buffer.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), 24};
  SetConsoleWindowInfo(out, TRUE, &window);
  SetConsoleScreenBufferSize(out, COORD{width, 400});
  SetConsoleWindowInfo(out, TRUE, &window);

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in;
  start.hStdOutput = out;
  start.hStdError = out;
  PROCESS_INFORMATION process{};
  std::wstring command = argv[3];
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &start, &process))
    return 253;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 254);
    return 254;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);

  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return 255;
  std::FILE* file = _wfopen(argv[1], L"wb");
  if (!file) return 255;
  const SHORT columns = info.dwSize.X;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring line(static_cast<size_t>(columns), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, line.data(), static_cast<DWORD>(columns),
                                COORD{0, y}, &read);
    line.resize(read);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    const std::string text = utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
  }
  std::fclose(file);
  return static_cast<int>(status);
}
