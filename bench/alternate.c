// Times short runs more finely than a shell can: each command in turn,
// run after run (the order rotating, since a run pays for what the one
// before left to write back), on a fresh copy of INPUT as jwc_temp.txt in
// the current directory, timed from its start to its exit with nothing
// else in between. Prints each command's median, first quartile and ratio
// to the first command's median.
//
// usage: alternate INPUT RUNS -- PROGRAM [ARG...] [-- PROGRAM [ARG...]]...
// e.g.   alternate in.txt 3000 -- build/release/gradbands
//          -- build/bench/bench/safe_replace_floor out.txt jwc_temp.txt
//        (on one line; out.txt holds the output gradbands writes)
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { kMostCommands = 8 };

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The whole of `path`, or exits.
static char* read_all(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(path);
    exit(1);
  }
  char* bytes = malloc((size_t)st.st_size + 1);
  size_t got = 0;
  while (bytes && got < (size_t)st.st_size) {
    const ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  if (!bytes || got != (size_t)st.st_size) {
    fprintf(stderr, "cannot read %s\n", path);
    exit(1);
  }
  *size = got;
  return bytes;
}

static void write_input(const char* bytes, size_t size) {
  const int fd = open("jwc_temp.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t put = 0;
  while (fd >= 0 && put < size) {
    const ssize_t n = write(fd, bytes + put, size - put);
    if (n <= 0) break;
    put += (size_t)n;
  }
  if (fd < 0 || put != size || close(fd) != 0) {
    perror("jwc_temp.txt");
    exit(1);
  }
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr,
            "usage: alternate INPUT RUNS -- PROGRAM [ARG...] "
            "[-- PROGRAM [ARG...]]...\n");
    return 2;
  }
  size_t size = 0;
  char* input = read_all(argv[1], &size);
  const int runs = atoi(argv[2]);
  char** commands[kMostCommands];
  int count = 0;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    if (count == kMostCommands || i + 1 == argc) {
      fprintf(stderr, "at most %d commands, each with a program\n",
              kMostCommands);
      return 2;
    }
    argv[i] = NULL;  // ends the command before
    commands[count++] = &argv[i + 1];
  }
  double* times =
      calloc((size_t)count * (size_t)(runs > 0 ? runs : 1), sizeof *times);
  const int quiet = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, quiet, STDOUT_FILENO);
  for (int run = 0; run < runs; ++run) {
    for (int k = 0; k < count; ++k) {
      const int c = (k + run) % count;
      write_input(input, size);
      pid_t pid;
      int status;
      const double start = now_ms();
      if (posix_spawn(&pid, commands[c][0], &actions, NULL, commands[c],
                      environ) != 0 ||
          waitpid(pid, &status, 0) != pid) {
        perror(commands[c][0]);
        return 1;
      }
      times[c * runs + run] = now_ms() - start;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", commands[c][0]);
        return 1;
      }
    }
  }
  double first = 0;
  for (int c = 0; c < count; ++c) {
    double* mine = times + c * runs;
    qsort(mine, (size_t)runs, sizeof *mine, by_value);
    const double median = mine[runs / 2];
    if (c == 0) first = median;
    const char* slash = strrchr(commands[c][0], '/');
    printf("%-24s median %.4f ms  first quartile %.4f  / first %.3f\n",
           slash ? slash + 1 : commands[c][0], median, mine[runs / 4],
           median / first);
  }
  return 0;
}
