#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "viewer.h"

bool open_in_viewer(const std::filesystem::path& file, std::string& why) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The viewer's own chatter is not ours to show.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int error = ENOENT;
  for (const char* opener : {"xdg-open", "open"}) {
    std::string path = file.string();
    std::vector<char*> argv = {const_cast<char*>(opener), path.data(), nullptr};
    pid_t pid;
    error = posix_spawnp(&pid, opener, &actions, nullptr, argv.data(), environ);
    if (error == 0) break;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) return true;
  why = error == ENOENT ? "neither xdg-open nor open is installed"
                        : std::strerror(error);
  return false;
}
