/*
 * Decodes a PNG from memory in two steps, header then pixels; a failure in either reaches the one
 * exit that reports it.
 */
#include "png_reader.h"

#include <png.h>

std::optional<Image> read_png(const std::string& png, std::string* error) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  Image image;
  if (png_image_begin_read_from_memory(&reader, png.data(), png.size())) {
    reader.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    // The size depends on the format set above: 4 by 2 pixels at three bytes each take 24.
    image.rgb.resize(PNG_IMAGE_SIZE(reader));
    if (png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr))
      return image;
  }
  if (error) *error = reader.message;
  png_image_free(&reader);
  return std::nullopt;
}
