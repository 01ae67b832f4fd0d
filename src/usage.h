// The text --help prints: how to call the program, its settings, options
// and exit statuses.
#pragma once

#include <string>

std::string usage_text();
