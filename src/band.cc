#include "band.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "message.h"

namespace {

void set_number(NumberText& number, double value) {
  number.value = value;
  number.valid = true;
  number.size =
      static_cast<size_t>(format_fixed6(number.bytes, value) - number.bytes);
}

// Bit for bit: -0 and 0 differ in text, and a NaN equals itself here.
bool same_bits(double a, double b) {
  uint64_t a_bits, b_bits;
  std::memcpy(&a_bits, &a, sizeof a);
  std::memcpy(&b_bits, &b, sizeof b);
  return a_bits == b_bits;
}

// The top y text, taken from the previous bottom when the value is the same.
char* write_top(char* out, const NumberText& previous_bottom, double value) {
  if (previous_bottom.valid && same_bits(previous_bottom.value, value))
    return copy_text(out, previous_bottom.view());
  return format_fixed6(out, value);
}

}  // namespace

BandTexts start_band_texts(const Segment& segment) {
  BandTexts texts;
  set_number(texts.axt, segment.ax);
  set_number(texts.bxt, segment.bx);
  return texts;
}

char* write_band(char* out, BandTexts& texts, const BandCorners& c) {
  out = copy_text(out, "sl ");
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  out = write_top(out, texts.ayy, c.a_top.y);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  out = write_top(out, texts.byy, c.b_top.y);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  set_number(texts.byy, c.b_bottom.y);
  out = copy_text(out, texts.byy.view());
  *out++ = ' ';
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  set_number(texts.ayy, c.a_bottom.y);
  return copy_text(out, texts.ayy.view());
}

char* write_any_band(char* out, const BandCorners& c) {
  out = copy_text(out, "sl");
  for (const Point& p : {c.a_top, c.b_top, c.b_bottom, c.a_bottom}) {
    *out++ = ' ';
    out = format_fixed6(out, p.x);
    *out++ = ' ';
    out = format_fixed6(out, p.y);
  }
  return out;
}

BandCorners perpendicular_corners(const Segment& segment, double offset,
                                  double band_height) {
  const double dx = segment.bx - segment.ax;
  const double dy = segment.by - segment.ay;
  const double length = std::hypot(dx, dy);
  if (dy == 0 || !(length > 0))
    return band_corners(segment, offset, band_height);
  // The unit normal whose y is negative; for a vertical segment, +x.
  Point normal{1, 0};
  if (dx > 0) normal = {dy / length, -dx / length};
  if (dx < 0) normal = {-dy / length, dx / length};
  const auto moved = [&](double x, double y, double by) {
    return Point{x + by * normal.x, y + by * normal.y};
  };
  const double bottom = offset + band_height;
  return {moved(segment.ax, segment.ay, offset),
          moved(segment.bx, segment.by, offset),
          moved(segment.bx, segment.by, bottom),
          moved(segment.ax, segment.ay, bottom)};
}

bool is_finite(const Segment& s) {
  return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) &&
         std::isfinite(s.by);
}

bool is_finite(const BandCorners& c) {
  const Point corners[] = {c.a_top, c.b_top, c.b_bottom, c.a_bottom};
  return std::all_of(std::begin(corners), std::end(corners), [](Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
}

bool bands_are_finite(const Plan& plan, const Segment& segment) {
  // A length beyond reach leaves a normal of zero length, bands that are
  // finite and wrong; a level segment hangs its bands.
  const double dy = segment.by - segment.ay;
  if (plan.perpendicular && dy != 0 &&
      !std::isfinite(std::hypot(segment.bx - segment.ax, dy)))
    return false;
  return is_finite(plan_band(plan, segment, 0)) &&
         is_finite(plan_band(plan, segment, plan.band_count - 1));
}

void check_bands_finite(std::string_view lines, const Segment* segments,
                        size_t count, const Plan& plan) {
  // A hanging band is its segment moved by at most |h| < 2^31, which
  // rounds back to a finite number: no need to look (2 % of a run).
  if (!plan.perpendicular) return;
  const Segment* const end = segments + count;
  const Segment* const bad = std::find_if_not(
      segments, end,
      [&](const Segment& segment) { return bands_are_finite(plan, segment); });
  if (bad == end) return;
  // Only on failure: find the record's line again for the message.
  const RecordLine record =
      find_record_line(lines, static_cast<uint64_t>(bad - segments));
  throw RunError("line " + std::to_string(record.number) +
                 " gives bands whose corners are beyond the numbers a "
                 "drawing can hold (its end points are too far apart): " +
                 quoted_record(record.text));
}

std::string line_to_band(const std::string& line, double offset,
                         double band_height) {
  Segment segment;
  std::string why;
  if (!parse_line_record(line, segment, why))
    throw RunError("not a valid line record (" + why +
                   "): " + quoted_record(line));
  BandTexts texts = start_band_texts(segment);
  std::string out(kBandRecordMaxChars, '\0');
  out.resize(static_cast<size_t>(
      write_band(out.data(), texts,
                 band_corners(segment, offset, band_height)) -
      out.data()));
  return out;
}
