#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdint>

#include "viewer.h"

bool open_in_viewer(const std::filesystem::path& file, std::string& why) {
  const std::filesystem::path full = std::filesystem::absolute(file);
  // Above 32 is success; below, one of the documented failure codes.
  const auto result = reinterpret_cast<intptr_t>(ShellExecuteW(
      nullptr, L"open", full.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return true;
  why = result == SE_ERR_NOASSOC ? "no program is registered for .svg files"
                                 : "Windows could not start a viewer (error " +
                                       std::to_string(result) + ")";
  return false;
}
