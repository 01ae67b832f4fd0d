// The Windows console: wide text in and out, and what it takes to keep a
// window open until the user has read a message.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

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

std::string system_text_to_utf8(const std::string& text) {
  const UINT page = GetACP();
  static const char kHex[] = "0123456789abcdef";
  std::wstring decoded;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      decoded += static_cast<wchar_t>(c);
      ++i;
      continue;
    }
    // The shortest run of bytes that is a whole character: one, or a lead
    // byte and what follows it (double-byte code pages, UTF-8).
    wchar_t units[4];
    int got = 0;
    size_t length = 1;
    for (; length <= 4 && i + length <= text.size(); ++length) {
      got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data() + i,
                                static_cast<int>(length), units, 4);
      if (got > 0) break;
    }
    // Some code pages give bytes they lack the C1 controls' numbers.
    if (got == 1 && units[0] >= 0x80 && units[0] < 0xA0) got = 0;
    if (got > 0) {
      decoded.append(units, static_cast<size_t>(got));
      i += length;
    } else {
      decoded += L"\\x";
      decoded += static_cast<wchar_t>(kHex[c >> 4]);
      decoded += static_cast<wchar_t>(kHex[c & 15]);
      ++i;
    }
  }
  return utf8(decoded.c_str());
}

namespace {

bool is_console(HANDLE stream) {
  DWORD mode;
  return stream != INVALID_HANDLE_VALUE && stream != nullptr &&
         GetConsoleMode(stream, &mode);
}

// Broken at spaces rather than mid-word by the console. A line of the
// window's full width would make the console add an empty one.
std::string wrapped_for(HANDLE console, const std::string& text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return text;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return wrap_to_width(text, width > 1 ? static_cast<size_t>(width - 1) : 0);
}

// A console shows wide text as it is; bytes would pass through the
// console's code page. Redirected output gets the UTF-8 bytes.
bool print_to(DWORD which, std::FILE* stream, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  if (is_console(handle)) {
    std::fflush(stream);
    const std::wstring shown = wide(wrapped_for(handle, text));
    DWORD written;
    if (WriteConsoleW(handle, shown.data(), static_cast<DWORD>(shown.size()),
                      &written, nullptr))
      return true;
    errno = EIO;
    return false;
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

void print_error(const std::string& line) {
  print_to(STD_ERROR_HANDLE, stderr, line);
}

bool print_output(const std::string& text) {
  return print_to(STD_OUTPUT_HANDLE, stdout, text);
}

namespace {

using QueryProcess = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

QueryProcess query_process() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
                     GetProcAddress(ntdll, "NtQueryInformationProcess")))
               : nullptr;
}

// A counted string of another 64-bit process: its length in bytes and
// where its characters are.
struct RemoteText {
  USHORT length, maximum_length;
  uint32_t padding;
  uint64_t buffer;
};

// ProcessCommandLineInformation (Windows 8.1 and later): the command line
// as a counted string followed by its characters.
constexpr ULONG kProcessCommandLineInformation = 60;

bool asked_command_line(QueryProcess query, HANDLE process,
                        std::wstring& line) {
  std::vector<unsigned char> buffer(sizeof(RemoteText) + 65536);
  ULONG size = 0;
  if (query(process, kProcessCommandLineInformation, buffer.data(),
            static_cast<ULONG>(buffer.size()), &size) < 0)
    return false;
  RemoteText text;
  std::memcpy(&text, buffer.data(), sizeof text);
  line.assign(
      reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(text.buffer)),
      text.length / sizeof(wchar_t));
  return true;
}

// Where that class is unknown (Wine, older Windows): from the process's
// parameters, through its environment block. Offsets of the 64-bit
// layouts: PEB.ProcessParameters at 0x20, their CommandLine at 0x70.
bool read_command_line(QueryProcess query, HANDLE process, std::wstring& line) {
  struct {
    LONG exit_status;
    uint64_t peb;
    uint64_t rest[4];
  } basic{};
  ULONG size = 0;
  if (query(process, 0, &basic, sizeof basic, &size) < 0 || !basic.peb)
    return false;
  const auto read = [&](uint64_t address, void* out, size_t bytes) {
    SIZE_T got = 0;
    return ReadProcessMemory(
               process,
               reinterpret_cast<const void*>(static_cast<uintptr_t>(address)),
               out, bytes, &got) &&
           got == bytes;
  };
  uint64_t parameters = 0;
  RemoteText text{};
  if (!read(basic.peb + 0x20, &parameters, sizeof parameters) ||
      !read(parameters + 0x70, &text, sizeof text))
    return false;
  line.resize(text.length / sizeof(wchar_t));
  return read(text.buffer, line.data(), line.size() * sizeof(wchar_t));
}

bool command_line_of(HANDLE process, std::wstring& line) {
  const QueryProcess query = query_process();
  return query && (asked_command_line(query, process, line) ||
                   read_command_line(query, process, line));
}

bool is_cmd(HANDLE process) {
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
  std::wstring name(image, size);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return _wcsicmp(name.c_str(), L"cmd.exe") == 0;
}

ConsoleProcess console_process(DWORD id) {
  ConsoleProcess process;
  const HANDLE handle =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  if (!handle) return process;
  std::wstring line;
  process.ends_with_its_batch =
      is_cmd(handle) && command_line_of(handle, line) && runs_one_command(line);
  CloseHandle(handle);
  return process;
}

}  // namespace

ConsoleFacts read_console_facts() {
  ConsoleFacts facts;
  std::vector<DWORD> ids(16);
  for (;;) {
    const DWORD n =
        GetConsoleProcessList(ids.data(), static_cast<DWORD>(ids.size()));
    if (n <= ids.size()) {
      ids.resize(n);
      break;
    }
    ids.resize(n);
  }
  const DWORD self = GetCurrentProcessId();
  for (const DWORD id : ids)
    if (id != self) facts.others.push_back(console_process(id));
  facts.input_is_console = is_console(GetStdHandle(STD_INPUT_HANDLE));
  facts.error_is_console = is_console(GetStdHandle(STD_ERROR_HANDLE));
  facts.output_is_console = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  const HWND window = GetConsoleWindow();
  facts.window_visible = window && IsWindowVisible(window);
  // No console at all: nothing to keep open.
  facts.window_visible = facts.window_visible && !ids.empty();
  return facts;
}

void wait_for_enter() {
  // The window, whichever of the streams shows in it.
  const char kPrompt[] = "Press Enter to close this window.\n";
  if (is_console(GetStdHandle(STD_ERROR_HANDLE)))
    print_error(kPrompt);
  else if (is_console(GetStdHandle(STD_OUTPUT_HANDLE)))
    print_output(kPrompt);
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
