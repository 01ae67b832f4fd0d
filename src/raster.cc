#include "raster.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <new>

Image make_image(int width, int height, uint32_t rgb_fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = static_cast<uint8_t>(rgb_fill >> 16);
    image.rgb[i + 1] = static_cast<uint8_t>(rgb_fill >> 8);
    image.rgb[i + 2] = static_cast<uint8_t>(rgb_fill);
  }
  return image;
}

namespace {

void put_pixel(Image& image, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
}

}  // namespace

void fill_quad(Image& image, const double xs[4], const double ys[4],
               uint32_t rgb) {
  const double top = std::min({ys[0], ys[1], ys[2], ys[3]});
  const double bottom = std::max({ys[0], ys[1], ys[2], ys[3]});
  const int first = std::max(0, static_cast<int>(std::floor(top)));
  const int last =
      std::min(image.height - 1, static_cast<int>(std::floor(bottom)));
  for (int row = first; row <= last; ++row) {
    // The span of the row's centre line inside the polygon; a band that
    // falls between two centre lines takes the nearer row.
    double y = row + 0.5;
    if (bottom - top < 1) y = std::clamp(y, top, bottom);
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
      const double x0 = xs[i], y0 = ys[i];
      const double x1 = xs[(i + 1) % 4], y1 = ys[(i + 1) % 4];
      if ((y < std::min(y0, y1)) || (y > std::max(y0, y1))) continue;
      if (y0 == y1) {
        left = std::min({left, x0, x1});
        right = std::max({right, x0, x1});
        continue;
      }
      const double x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) continue;
    int from = static_cast<int>(std::ceil(left - 0.5));
    int to = static_cast<int>(std::floor(right - 0.5));
    if (from > to) from = to = static_cast<int>(std::floor((left + right) / 2));
    from = std::max(from, 0);
    to = std::min(to, image.width - 1);
    for (int x = from; x <= to; ++x) put_pixel(image, x, row, rgb);
  }
}

namespace {

void put_u32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((v >> shift) & 0xff);
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out += type;
  out += data;
  put_u32(out, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                         static_cast<uInt>(out.size() - start))));
}

// The rows as a zlib stream. Bands are runs of one colour, which deflate
// takes to a few percent of the raw size.
std::string deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::bad_alloc();  // the only failure left with a bound-sized buffer
  out.resize(size);
  return out;
}

}  // namespace

std::string encode_png(const Image& image) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_u32(header, static_cast<uint32_t>(image.width));
  put_u32(header, static_cast<uint32_t>(image.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  put_chunk(out, "IHDR", header);
  std::string rows;
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  rows.reserve((row_bytes + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    rows += '\0';  // no filter
    rows.append(reinterpret_cast<const char*>(&image.rgb[y * row_bytes]),
                row_bytes);
  }
  put_chunk(out, "IDAT", deflated(rows));
  put_chunk(out, "IEND", "");
  return out;
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
  }
  return out;
}
