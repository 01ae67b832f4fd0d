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
  bool error_is_console = false;       // standard error is shown in it
  bool output_is_console = false;      // standard output is shown in it
};

// What the run printed for the user to read.
enum class Printed {
  nothing,      // a successful rewrite
  failure,      // a message of a failed run
  information,  // a preview's summary, the usage, the version
};

// True when the run should wait for Enter before the window closes: what
// it printed reached the window (a failure's message on standard error;
// information on standard output), and the window would take it away at
// once because nothing else keeps it open: every other process on the
// console is a command interpreter that ends with its batch. A cmd window,
// a program that started gradbands and stays, redirected input, output
// sent to a file or a hidden console never wait.
bool should_wait_for_enter(Printed printed, const ConsoleFacts& facts);

// True when cmd.exe's command line `command_line` runs one command and
// ends: its switches, before the command, hold "/c" (any case, alone or
// with others such as "/d /c" or "/s/c"), not "/k".
bool runs_one_command(const std::wstring& command_line);

// Each line of `text` broken at spaces into lines of at most `width`
// characters, each continuation indented by two spaces; a word longer than
// a line stays whole. A width below 20 leaves the text as it is.
std::string wrap_to_width(const std::string& text, size_t width);

// Text as the system's programs write it, as UTF-8: on Windows decoded from
// the ANSI code page (932 on a Japanese system), each byte that does not
// decode shown as \xNN; on POSIX the bytes as they are.
std::string system_text_to_utf8(const std::string& text);

// Writes one message line (UTF-8, with its line end) to standard error.
void print_error(const std::string& line);
// Writes `text` (UTF-8 lines, each with its line end) to standard output;
// false, with errno set, when it could not be written. To a Windows
// console both go as wide characters, each line wrapped to the window's
// width; redirected, as the UTF-8 bytes.
bool print_output(const std::string& text);

#ifdef _WIN32
ConsoleFacts read_console_facts();

// Prints "Press Enter to close this window." into the console window (never
// into a file a stream was sent to) and waits for Enter, at most 10
// minutes.
void wait_for_enter();

// The arguments after the program name, from the wide command line, as
// UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
#endif
