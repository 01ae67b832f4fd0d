// Test helper for the Windows build: holds a file open the way an editor or
// viewer might, with the sharing it allows others, so that it cannot be
// replaced and perhaps not read or written either.
// Usage: hold_open FILE READY_FILE SECONDS SHARING. READY_FILE is created
// once FILE is open; SHARING is what others may do with FILE meanwhile:
// any of the letters r (read), w (write) and d (delete or rename), or
// "none".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  DWORD sharing = 0;
  if (std::strcmp(argv[4], "none") != 0) {
    for (const char* c = argv[4]; *c; ++c) {
      switch (*c) {
        case 'r':
          sharing |= FILE_SHARE_READ;
          break;
        case 'w':
          sharing |= FILE_SHARE_WRITE;
          break;
        case 'd':
          sharing |= FILE_SHARE_DELETE;
          break;
        default:
          return 2;
      }
    }
  }
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, sharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  if (std::FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);
  Sleep(static_cast<DWORD>(std::atoi(argv[3]) * 1000));
  CloseHandle(file);
  return 0;
}
