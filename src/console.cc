#include "console.h"

bool should_wait_for_enter(int exit_status, const ConsoleFacts& facts) {
  return exit_status != 0 && facts.only_process && facts.input_is_console &&
         facts.window_visible;
}
