#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "viewer.h"

bool open_in_viewer(const std::filesystem::path& file, std::string& why) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The viewer's own chatter is not ours to show.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int error = ENOENT;
  pid_t pid = 0;
  const char* started = nullptr;
  for (const char* opener : {"xdg-open", "open"}) {
    std::string path = file.string();
    std::vector<char*> argv = {const_cast<char*>(opener), path.data(), nullptr};
    error = posix_spawnp(&pid, opener, &actions, nullptr, argv.data(), environ);
    if (error == 0) {
      started = opener;
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    why = error == ENOENT ? "neither xdg-open nor open is installed"
                          : std::strerror(error);
    return false;
  }
  // The opener hands the file to a viewer and ends; one that ends with a
  // failure found none. One still running is taken to be showing it.
  for (int i = 0; i < 40; ++i) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      why = std::string(started) + " failed (" +
            (WIFEXITED(status)
                 ? "exit status " + std::to_string(WEXITSTATUS(status))
                 : "ended by signal " + std::to_string(WTERMSIG(status))) +
            ")";
      return false;
    }
    if (ended != 0) return true;
    usleep(50 * 1000);
  }
  return true;
}
