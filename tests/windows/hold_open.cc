// Test helper for the Windows build: holds a file open the way an editor or
// viewer might, without delete sharing, so that it cannot be replaced.
// Usage: hold_open FILE READY_FILE SECONDS read|read-write. READY_FILE is
// created once FILE is open; the last word says what others may do with
// FILE meanwhile.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const DWORD sharing = std::strcmp(argv[4], "read-write") == 0
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE
                            : FILE_SHARE_READ;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, sharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  if (std::FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);
  Sleep(static_cast<DWORD>(std::atoi(argv[3]) * 1000));
  CloseHandle(file);
  return 0;
}
