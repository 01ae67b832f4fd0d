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

Canvas make_canvas(int width, int height, uint32_t rgb_ground) {
  Canvas canvas{make_image(width, height, rgb_ground), {}, 0, {}};
  canvas.row_words = (static_cast<size_t>(width) + 63) / 64;
  canvas.painted.resize(canvas.row_words * height);
  const size_t strips =
      (static_cast<size_t>(height) + kTileRows - 1) / kTileRows;
  canvas.unpainted_in_tile.resize(strips * canvas.row_words);
  for (size_t strip = 0; strip < strips; ++strip)
    for (size_t word = 0; word < canvas.row_words; ++word) {
      const size_t rows =
          std::min<size_t>(kTileRows, height - strip * kTileRows);
      const size_t pixels = std::min<size_t>(64, width - word * 64);
      canvas.unpainted_in_tile[strip * canvas.row_words + word] =
          static_cast<int>(rows * pixels);
    }
  return canvas;
}

namespace {

// Which band of the stack lies at (x, y): the stack is the top edge moved
// along the side from corner 0 to corner 3, the band the fraction of that
// move times the bands.
struct BandFinder {
  double ax, ay, ux, uy, vx, vy;
  double across;  // u x v, or 0 where the stack has no area
  double side_squared;
  int32_t bands;

  int32_t at(double x, double y) const {
    const double px = x - ax, py = y - ay;
    double f =
        across != 0
            ? (ux * py - uy * px) / across
            : (side_squared > 0 ? (px * vx + py * vy) / side_squared : 0);
    f = std::clamp(f, 0.0, 1.0);
    return std::min(bands - 1, static_cast<int32_t>(f * bands));
  }
};

BandFinder band_finder(const double xs[4], const double ys[4], int32_t bands) {
  BandFinder b{
      xs[0], ys[0], xs[1] - xs[0], ys[1] - ys[0], xs[3] - xs[0], ys[3] - ys[0],
      0,     0,     bands};
  b.side_squared = b.vx * b.vx + b.vy * b.vy;
  const double across = b.ux * b.vy - b.uy * b.vx;
  // Less than a millionth of a pixel: a line, whose bands lie along the side.
  if (std::fabs(across) > 1e-6) b.across = across;
  return b;
}

}  // namespace

void paint_stack_under(Canvas& canvas, const double xs[4], const double ys[4],
                       int32_t bands,
                       const std::function<uint32_t(int32_t)>& rgb_of_band) {
  Image& image = canvas.image;
  const double top = std::min({ys[0], ys[1], ys[2], ys[3]});
  const double bottom = std::max({ys[0], ys[1], ys[2], ys[3]});
  if (!(bottom >= 0 && top < image.height)) return;
  // Clamped before the cast: a corner far outside fits no int.
  const auto first = static_cast<int>(std::max(0.0, std::floor(top)));
  const auto last =
      static_cast<int>(std::min(image.height - 1.0, std::floor(bottom)));
  const BandFinder finder = band_finder(xs, ys, bands);
  // The edges, each from its upper end, as x = x0 + (y - y0) * slope.
  struct Edge {
    double y0, y1, x0, slope;
    bool level;
  } edges[4];
  for (int i = 0; i < 4; ++i) {
    const int k = (i + 1) % 4;
    const int upper = ys[i] <= ys[k] ? i : k, lower = upper == i ? k : i;
    edges[i] = {ys[upper], ys[lower], xs[upper], 0, ys[upper] == ys[lower]};
    if (!edges[i].level)
      edges[i].slope = (xs[lower] - xs[upper]) / (ys[lower] - ys[upper]);
    else
      edges[i].slope = xs[lower] - xs[upper];  // the other end, from x0
  }
  // The span of the line at y inside the polygon, added to left..right.
  const auto span_at = [&edges](double y, double& left, double& right) {
    for (const Edge& e : edges) {
      if (y < e.y0 || y > e.y1) continue;
      const double x = e.level ? e.x0 : e.x0 + (y - e.y0) * e.slope;
      const double other = e.level ? e.x0 + e.slope : x;
      left = std::min({left, x, other});
      right = std::max({right, x, other});
    }
  };
  const bool sliver = bottom - top < 1;
  for (int strip_top = first; strip_top <= last;) {
    const int strip = strip_top / kTileRows;
    const int strip_last = std::min(last, (strip + 1) * kTileRows - 1);
    const int row_from = strip_top;
    strip_top = strip_last + 1;
    if (!sliver) {
      // Passed at once where the tiles the stack crosses in this strip
      // are painted: the stack's extent over the strip is that at its
      // first and last row centres, or at a corner between them.
      const double ya = std::max(row_from + 0.5, top);
      const double yb = std::min(strip_last + 0.5, bottom);
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      if (ya <= yb) {
        span_at(ya, lo, hi);
        span_at(yb, lo, hi);
        for (int i = 0; i < 4; ++i)
          if (ys[i] >= ya && ys[i] <= yb)
            lo = std::min(lo, xs[i]), hi = std::max(hi, xs[i]);
      }
      if (!(lo <= hi) || hi < 0 || lo >= image.width) continue;
      const auto w0 = static_cast<size_t>(std::max(lo - 1, 0.0)) / 64;
      const auto w1 =
          static_cast<size_t>(std::min(hi + 1, image.width - 1.0)) / 64;
      const int* tiles = &canvas.unpainted_in_tile[static_cast<size_t>(strip) *
                                                   canvas.row_words];
      if (std::all_of(tiles + w0, tiles + w1 + 1, [](int n) { return n == 0; }))
        continue;
    }
    for (int row = row_from; row <= strip_last; ++row) {
      // The span of the row's centre line inside the polygon; a stack that
      // falls between two centre lines takes the nearer row.
      double y = row + 0.5;
      if (sliver) y = std::clamp(y, top, bottom);
      double left = HUGE_VAL, right = -HUGE_VAL;
      span_at(y, left, right);
      if (!(left <= right) || right < 0 || left >= image.width) continue;
      double from = std::ceil(left - 0.5);
      double to = std::floor(right - 0.5);
      if (from > to) from = to = std::floor((left + right) / 2);
      from = std::max(from, 0.0);
      to = std::min(to, image.width - 1.0);
      uint64_t* painted =
          &canvas.painted[static_cast<size_t>(row) * canvas.row_words];
      uint8_t* pixels = &image.rgb[static_cast<size_t>(row) * image.width * 3];
      const auto begin = static_cast<size_t>(from),
                 end = static_cast<size_t>(to) + 1;
      for (size_t word = begin / 64; word * 64 < end; ++word) {
        // The span's pixels in this word that are not painted yet.
        uint64_t todo = ~painted[word];
        if (word == begin / 64) todo &= ~uint64_t{0} << (begin % 64);
        if ((word + 1) * 64 > end) todo &= ~uint64_t{0} >> (64 - end % 64);
        if (!todo) continue;
        painted[word] |= todo;
        canvas.unpainted_in_tile[static_cast<size_t>(row / kTileRows) *
                                     canvas.row_words +
                                 word] -= __builtin_popcountll(todo);
        for (; todo; todo &= todo - 1) {
          const size_t x =
              word * 64 + static_cast<size_t>(__builtin_ctzll(todo));
          const uint32_t rgb = rgb_of_band(finder.at(x + 0.5, y));
          uint8_t* p = pixels + x * 3;
          p[0] = static_cast<uint8_t>(rgb >> 16);
          p[1] = static_cast<uint8_t>(rgb >> 8);
          p[2] = static_cast<uint8_t>(rgb);
        }
      }
    }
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
// takes to a few percent of the raw size at its fastest level: measured on
// 10k records, the default level took 40 ms and made 5 % less.
std::string deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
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
