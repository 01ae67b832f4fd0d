#include "band.h"

#include "message.h"

namespace {

void set_text(NumberText& text, double value) {
  text.size = static_cast<size_t>(format_fixed6(text.bytes, value) - text.bytes);
}

}  // namespace

SegmentTexts segment_texts(const Segment& segment) {
  SegmentTexts texts;
  set_text(texts.axt, segment.ax);
  set_text(texts.bxt, segment.bx);
  return texts;
}

char* write_band(char* out, const SegmentTexts& texts, const BandCorners& c) {
  out = copy_text(out, "sl ");
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  out = format_fixed6(out, c.ayt);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  out = format_fixed6(out, c.byt);
  *out++ = ' ';
  out = copy_text(out, texts.bxt.view());
  *out++ = ' ';
  out = format_fixed6(out, c.byy);
  *out++ = ' ';
  out = copy_text(out, texts.axt.view());
  *out++ = ' ';
  return format_fixed6(out, c.ayy);
}

std::string line_to_band(const std::string& line, double offset,
                         double band_height) {
  Segment segment;
  std::string why;
  if (!parse_line_record(line, segment, why))
    throw RunError("not a valid line record (" + why +
                   "): " + quoted_text(line, 80));
  const SegmentTexts texts = segment_texts(segment);
  std::string out(kBandRecordMaxChars, '\0');
  out.resize(static_cast<size_t>(
      write_band(out.data(), texts, band_corners(segment, offset, band_height)) -
      out.data()));
  return out;
}
