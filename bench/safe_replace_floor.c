/* The floor of a safe replace: what gradbands must do at the least, done
 * by the smallest program that does it. It reads TARGET (the exchange
 * file), then writes the bytes of OUTPUT (the finished output, mapped from
 * the page cache, so that nothing is formatted) into a new temporary file
 * beside TARGET with its disk space reserved exactly, and renames it over
 * TARGET.
 *
 * usage: safe_replace_floor OUTPUT TARGET */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define BLOCK (1 << 20)

static void fail(const char* what) {
  perror(what);
  exit(1);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: safe_replace_floor OUTPUT TARGET\n");
    return 2;
  }
  const char* target = argv[2];
  int in = open(target, O_RDONLY);
  if (in < 0) fail(target);
  struct stat st;
  if (fstat(in, &st) != 0) fail("fstat");
  char* input = malloc(st.st_size + 1);
  if (!input || read(in, input, st.st_size + 1) != st.st_size) fail("read");
  close(in);

  int src = open(argv[1], O_RDONLY);
  if (src < 0 || fstat(src, &st) != 0) fail(argv[1]);
  const size_t size = (size_t)st.st_size;
  const char* bytes = "";
  if (size) {
    bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, src, 0);
    if (bytes == MAP_FAILED) fail("mmap");
  }

  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor.tmp", target);
  int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) fail(temp);
  if (size && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, (off_t)size) != 0)
    fail("fallocate");
  for (size_t at = 0; at < size; at += BLOCK) {
    const size_t n = size - at < BLOCK ? size - at : BLOCK;
    if (pwrite(out, bytes + at, n, (off_t)at) != (ssize_t)n) fail("pwrite");
  }
  if (close(out) != 0) fail("close");
  if (rename(temp, target) != 0) fail("rename");
  free(input);
  return 0;
}
