/*
 * Decodes record fields from a metafile's bytes: points in 16- or 32-bit form, rectangles,
 * colours, region rectangle lists, pens, brushes and fonts, and text in either the single-byte
 * code page or UTF-16. Every reader goes through TBytes. The ones that read a count of elements
 * first take one Sub covering count times the element size, then index within that span.
 * Single-byte text is mapped through the Windows-1252 table into UTF-16. Face names are then
 * converted to UTF-8: they stop at the first NUL, and any surrogate becomes U+FFFD.
 */
#include "platform/metafile/records.h"

namespace pictavo::metafile {

namespace {
// Code points of 0x80..0x9F in Windows-1252; the rest of the page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only bytes 0x80..0x9F go through the table; every other byte keeps its own value as the code
// point, so 0x41 stays U+0041 and 0xE9 stays U+00E9.
char16_t FromCp1252(std::uint8_t c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c); }

// Writes one to three bytes, which is enough for any char16_t passed in: U+00E9 becomes C3 A9, and
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string FaceToUtf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    // Stopping at the first NUL drops the padding that fills the rest of a fixed-size name field.
    if (c == 0) break;
    // Surrogates stay out of a font name; a replacement keeps the UTF-8 valid.
    AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
  }
  return out;
}
}  // namespace

std::vector<TPointF> ReadPoints(TBytes b, std::uint64_t offset, std::uint64_t count, bool wide) {
  // A wide point is two 32-bit values (8 bytes), and a narrow point is two 16-bit values (4
  // bytes), x before y.
  const std::uint64_t size = wide ? 8 : 4;
  const TBytes data = b.Sub(offset, count, size);
  std::vector<TPointF> points(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (wide) points[i] = {double(data.I32(i * 8)), double(data.I32(i * 8 + 4))};
    else points[i] = {double(data.I16(i * 4)), double(data.I16(i * 4 + 2))};
  }
  return points;
}

TRectF ReadRectL(TBytes b, std::uint64_t o) {
  return {double(b.I32(o)), double(b.I32(o + 4)), double(b.I32(o + 8)), double(b.I32(o + 12))};
}

// Only the low three bytes are kept; the top byte is masked off.
TColorRef ReadColor(TBytes b, std::uint64_t offset) { return b.U32(offset) & 0xFFFFFF; }

std::vector<TRectF> ReadRegionData(TBytes b, std::uint64_t offset, std::uint64_t size) {
  // The header is 32 bytes long. The rectangle count sits at byte 8, and byte 0 gives where the
  // rectangles start; any value below 32 is raised to 32. With a count of 2, the rectangles fill
  // bytes 32..63.
  constexpr std::uint64_t kHeader = 32;
  const TBytes data = b.Sub(offset, size);
  // A block shorter than the header yields no rectangles at all.
  if (size < kHeader) return {};
  const std::uint64_t count = data.U32(8);
  const TBytes rects = data.Sub(data.U32(0) < kHeader ? kHeader : data.U32(0), count, 16);
  std::vector<TRectF> out(count);
  for (std::uint64_t i = 0; i < count; ++i) out[i] = ReadRectL(rects, i * 16);
  return out;
}

TLogPen MakePen(std::uint32_t style, double width, TColorRef color) {
  TLogPen pen;
  // The low nibble is the dash style, bits 8-11 the cap and bits 12-15 the join: style 0x1102
  // gives dash 2, cap 1 and join 1.
  const std::uint32_t dash = style & 0xF;
  pen.Dash = dash <= 5 ? TDash(dash) : TDash::Solid;  // inside-frame and user styles draw solid
  pen.Cap = int((style >> 8) & 0xF);
  pen.Join = int((style >> 12) & 0xF);
  pen.Width = width;
  pen.Color = color;
  return pen;
}

TLogBrush MakeBrush(std::uint32_t style, TColorRef color, std::uint32_t hatch) {
  TLogBrush brush;
  // Only styles 1 and 2 are told apart; every other style value makes a solid brush.
  brush.Kind = style == 1 ? TBrushKind::Null : style == 2 ? TBrushKind::Hatched : TBrushKind::Solid;
  brush.Color = color;
  // A hatch index outside 0..5 falls back to 0.
  brush.Hatch = hatch <= 5 ? int(hatch) : 0;
  return brush;
}

TLogFont ReadLogFont(TBytes b, std::uint64_t at, bool wide) {
  // The flag bytes follow five leading fields; the field at index 3 is not read. In a wide font
  // the flags start at byte 20 and the face at byte 28; in a narrow one at 10 and 18. Bytes
  // flags+4..flags+7 are skipped.
  const std::uint64_t field = wide ? 4 : 2, flags = at + 5 * field;
  auto value = [&](int i) { return wide ? b.I32(at + i * field) : std::int32_t(b.I16(at + i * field)); };
  TLogFont f;
  f.Height = value(0);
  f.Width = value(1);
  f.Escapement = value(2);
  f.Weight = value(4);
  f.Italic = b.U8(flags) != 0;
  f.Underline = b.U8(flags + 1) != 0;
  f.StrikeOut = b.U8(flags + 2) != 0;
  f.Charset = b.U8(flags + 3);
  f.Face = wide ? Utf16Face(b, flags + 8, 32) : AnsiFace(b, flags + 8, 32);
  return f;
}

void SelectInto(TDcState& dc, const TGdiObject& o) {
  if (o.Kind == TGdiObject::okPen) dc.Pen = o.Pen;
  else if (o.Kind == TGdiObject::okBrush) dc.Brush = o.Brush;
  else if (o.Kind == TGdiObject::okFont) dc.Font = o.Font;
}

std::u16string AnsiToUtf16(TBytes b, std::uint64_t offset, std::uint64_t count) {
  const TBytes data = b.Sub(offset, count);
  // Each input byte gives exactly one UTF-16 unit, so the length equals `count`.
  std::u16string text(std::size_t(count), u'\0');
  for (std::uint64_t i = 0; i < count; ++i) text[i] = FromCp1252(data.U8(i));
  return text;
}

std::u16string Utf16Text(TBytes b, std::uint64_t offset, std::uint64_t count) {
  const TBytes data = b.Sub(offset, count, 2);
  std::u16string text(std::size_t(count), u'\0');
  for (std::uint64_t i = 0; i < count; ++i) text[i] = char16_t(data.U16(i * 2));
  return text;
}

std::string AnsiFace(TBytes b, std::uint64_t offset, std::uint64_t maxChars) {
  // When fewer than maxChars bytes remain, only the rest of the buffer is read, and an offset at
  // or past the end reads nothing. For example, a size of 40, an offset of 30 and a maximum of 32
  // read 10 characters.
  const std::uint64_t n = b.Has(offset, maxChars) ? maxChars : (offset < b.Size() ? b.Size() - offset : 0);
  return FaceToUtf8(AnsiToUtf16(b, offset, n));
}

std::string Utf16Face(TBytes b, std::uint64_t offset, std::uint64_t maxChars) {
  // Only whole UTF-16 units are read: 11 remaining bytes give 5 characters, and the odd byte is
  // dropped.
  const std::uint64_t n = b.Has(offset, maxChars * 2) ? maxChars : (offset < b.Size() ? (b.Size() - offset) / 2 : 0);
  return FaceToUtf8(Utf16Text(b, offset, n));
}

}  // namespace pictavo::metafile
