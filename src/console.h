// The console the user meets on Windows, where the drawing application
// starts gradbands in a console window of its own that closes the moment
// the program ends: the command line as the user typed it, messages in the
// console's own characters, and keeping a failure's message on screen.
// On POSIX only the decision exists (it is tested everywhere) and messages
// go to standard error as bytes.
#pragma once

#include <string>
#include <vector>

// What decides whether the window vanishes with the process.
struct ConsoleFacts {
  bool only_process = false;      // no other process shares the console
  bool input_is_console = false;  // standard input is that console
  bool window_visible = false;    // the console has a window on screen
};

// True when a run ending with `exit_status` should wait for Enter before
// the window closes: it failed, and the window would take the message with
// it. A script, a cmd window, redirected input or a hidden console never
// waits.
bool should_wait_for_enter(int exit_status, const ConsoleFacts& facts);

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
