// The console the user meets on Windows, where the drawing application
// starts gradbands, usually through a batch file, in a console window of
// its own that closes the moment the batch ends: the command line as the
// user typed it, messages in the console's own characters and wrapped to
// its width, and keeping what was printed on screen until the user has
// read it. On POSIX only the decisions exist (they are tested everywhere)
// and messages go to standard error as bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Another process attached to the same console.
struct ConsoleProcess {
  // A command interpreter (cmd.exe) running one command or batch and then
  // ending ("/c"), as a batch file started from the application is; false
  // for an interactive one and for any other program, and when its command
  // line cannot be read.
  bool ends_with_its_batch = false;
};

// What decides whether the window vanishes with the process.
struct ConsoleFacts {
  std::vector<ConsoleProcess> others;  // the other processes on the console
  bool input_is_console = false;       // standard input is that console
  bool window_visible = false;         // the console has a window on screen
};

// What the run printed for the user to read.
enum class Printed {
  nothing,      // a successful rewrite
  failure,      // a message of a failed run
  information,  // a preview's summary, the usage, the version
};

// True when the run should wait for Enter before the window closes: it
// printed something, and the window would take it away at once because
// nothing else keeps it open: every other process on the console is a
// command interpreter that ends with its batch. A cmd window, a program
// that started gradbands and stays, redirected input or a hidden console
// never wait.
bool should_wait_for_enter(Printed printed, const ConsoleFacts& facts);

// True when cmd.exe's command line `command_line` runs one command and
// ends: its switches, before the command, hold "/c" (any case, alone or
// with others such as "/d /c" or "/s/c"), not "/k".
bool runs_one_command(const std::wstring& command_line);

// `text` broken at spaces into lines of at most `width` characters, each
// continuation indented by two spaces; a word longer than a line stays
// whole. A width below 20 leaves the text as it is.
std::string wrap_to_width(const std::string& text, size_t width);

// Writes one message line (UTF-8, with its line end) to standard error.
void print_error(const std::string& line);

#ifdef _WIN32
ConsoleFacts read_console_facts();

// Prints "Press Enter to close this window." and waits for Enter, at most
// 10 minutes.
void wait_for_enter();

// The arguments after the program name, from the wide command line, as
// UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
#endif
