// The preview's PNG as its tests read it: decoded by libpng, which checks
// every chunk's CRC and the deflate stream's own check, so that an image
// any viewer would refuse fails the test.
#pragma once

#include <optional>
#include <string>

#include "raster.h"

// The pixels as 8-bit RGB, or nothing when libpng refuses the file;
// `error` then says why.
std::optional<Image> read_png(const std::string& png,
                              std::string* error = nullptr);
