// Showing a written file to the user in the system's own viewer: the
// program registered for its kind of file on Windows, xdg-open or open
// elsewhere.
#pragma once

#include <filesystem>
#include <string>

// Starts the viewer on `file` without waiting for the viewer itself.
// Returns false, with the reason in `why`, when no viewer could be started
// or, where an opener program starts it, the opener failed.
bool open_in_viewer(const std::filesystem::path& file, std::string& why);
