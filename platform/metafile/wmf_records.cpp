// Windows metafile records: parameters come in reverse order (y before x, bottom before
// top), 16 bits each. The window mapping is the picture's; the viewport is ours.
#include <algorithm>
#include <array>

#include "platform/metafile/records.h"
#include "platform/metafile/wmf_records.h"

namespace pictavo::metafile {

namespace {
// Each record starts with a 32-bit size in words and a 16-bit function number; handlers see only
// the bytes after these 6.
constexpr std::uint64_t kRecordHeader = 6;

// Playback state shared by every handler: the player, the object table, and the current record's
// function and size, which HasBitmap compares.
struct TWmf {
  TPlayer& P;
  TObjectTable Objects;
  std::uint16_t Function = 0;
  std::uint64_t Words = 0;  // the record's size in 16-bit words
};

using THandler = void (*)(TWmf&, TBytes);

// The y value is stored first, at `at`, and the x value second, at at+2.
TPointF Point(TBytes p, std::uint64_t at) { return {double(p.I16(at + 2)), double(p.I16(at))}; }
// Stored as bottom, right, top, left, and returned as left, top, right, bottom.
TRectF Rect(TBytes p, std::uint64_t at) {
  return {double(p.I16(at + 6)), double(p.I16(at + 4)), double(p.I16(at + 2)), double(p.I16(at))};
}
// The result's Right and Bottom hold the width and the height, not the far corner.
TRectF Extent(TBytes p, std::uint64_t heightAt, std::uint64_t yAt) {
  // x, y, width, height stored as height, width, y, x from `heightAt`, and y, x from `yAt`.
  return {double(p.I16(yAt + 2)), double(p.I16(yAt)), double(p.I16(heightAt + 2)), double(p.I16(heightAt))};
}

void SetWindowOrg(TWmf& w, TBytes p) { w.P.Dc().WindowOrg = Point(p, 0); }
void SetWindowExt(TWmf& w, TBytes p) {
  const TPointF e = Point(p, 0);
  // An extent with a zero component leaves the current extent unchanged.
  if (e.X != 0 && e.Y != 0) w.P.Dc().WindowExt = e;
}
void OffsetWindowOrg(TWmf& w, TBytes p) {
  const TPointF d = Point(p, 0);
  w.P.Dc().WindowOrg = {w.P.Dc().WindowOrg.X + d.X, w.P.Dc().WindowOrg.Y + d.Y};
}
void ScaleWindowExt(TWmf& w, TBytes p) {
  // The stored order is y denominator, y numerator, x denominator, x numerator. An x extent of 100
  // with numerator 2 and denominator 1 becomes 200; any zero skips the record.
  const double yDen = p.I16(0), yNum = p.I16(2), xDen = p.I16(4), xNum = p.I16(6);
  if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0) return;
  TPointF& e = w.P.Dc().WindowExt;
  e = {e.X * xNum / xDen, e.Y * yNum / yDen};
}

// Only mode 2 makes the background opaque; every other value makes it transparent.
void SetBkMode(TWmf& w, TBytes p) { w.P.Dc().Background.Opaque = p.U16(0) == 2; }
void SetBkColor(TWmf& w, TBytes p) { w.P.Dc().Background.Color = ReadColor(p, 0); }
void SetTextColor(TWmf& w, TBytes p) { w.P.Dc().TextColor = ReadColor(p, 0); }
void SetTextAlign(TWmf& w, TBytes p) { w.P.Dc().TextAlign = p.U16(0); }
// Winding fill is chosen only for the value 2.
void SetPolyFillMode(TWmf& w, TBytes p) { w.P.Dc().Winding = p.U16(0) == 2; }
void SetRop2(TWmf& w, TBytes p) {
  // Values outside 1..16 are ignored, and the current mode stays.
  if (const int r = p.U16(0); r >= 1 && r <= 16) w.P.Dc().Rop2 = r;
}
void SaveDc(TWmf& w, TBytes) { w.P.SaveDc(); }
void RestoreDc(TWmf& w, TBytes p) { w.P.RestoreDc(p.I16(0)); }

void CreatePen(TWmf& w, TBytes p) {
  TGdiObject o(TGdiObject::okPen);
  // The style word is at byte 0, the width is the 16-bit value at byte 2, and the colour is at
  // byte 6; bytes 4-5 are not read.
  o.Pen = MakePen(p.U16(0), p.I16(2), ReadColor(p, 6));
  // The pen takes a free slot of the table, and later records refer to it by that slot's index.
  w.Objects.AddToFreeSlot(std::move(o));
}
void CreateBrush(TWmf& w, TBytes p) {
  TGdiObject o(TGdiObject::okBrush);
  // The style is at byte 0, the 32-bit colour at byte 2 and the hatch at byte 6.
  o.Brush = MakeBrush(p.U16(0), ReadColor(p, 2), p.U16(6));
  w.Objects.AddToFreeSlot(std::move(o));
}
void CreatePatternBrush(TWmf& w, TBytes p) {
  TGdiObject o(TGdiObject::okBrush);
  o.Brush.Kind = TBrushKind::Pattern;
  auto image = std::make_shared<TDecodedImage>();
  // The first 4 bytes come before the DIB. If decoding fails, the brush still takes its slot, with
  // no pattern image.
  if (DecodeDib(p.Sub(4, p.Size() - 4), {}, false, *image)) o.Brush.Pattern = std::move(image);
  w.Objects.AddToFreeSlot(std::move(o));
}
void CreateFont(TWmf& w, TBytes p) {
  TGdiObject o(TGdiObject::okFont);
  o.Font = ReadLogFont(p, 0, false);
  w.Objects.AddToFreeSlot(std::move(o));
}
// Palettes and old-style bitmaps take a slot so later indices stay right.
void CreatePlaceholder(TWmf& w, TBytes) { w.Objects.AddToFreeSlot(TGdiObject(TGdiObject::okOther)); }

// A region: a header of 10 words, then scans of (count, top, bottom, count/2 x-pairs, count).
void CreateRegion(TWmf& w, TBytes p) {
  TGdiObject o(TGdiObject::okRegion);
  // The scan count is the word at byte 10, and the scans are read from byte 22 onward.
  const std::uint64_t scans = p.U16(10);
  std::uint64_t at = 22;
  for (std::uint64_t s = 0; s < scans; ++s) {
    const std::uint64_t count = p.U16(at);
    const double top = p.I16(at + 2), bottom = p.I16(at + 4);
    // Each pair of x values becomes one rectangle spanning the scan's top to bottom, so a count of
    // 4 gives 2 rectangles.
    const TBytes pairs = p.Sub(at + 6, count / 2, 4);
    for (std::uint64_t i = 0; i < count / 2; ++i)
      o.Region.push_back({double(pairs.I16(i * 4)), top, double(pairs.I16(i * 4 + 2)), bottom});
    // Each scan takes 6 bytes for count, top and bottom, then count*2 bytes of x values, then a
    // 2-byte trailing count: a count of 4 advances 16 bytes.
    at += 6 + count * 2 + 2;
  }
  w.Objects.AddToFreeSlot(std::move(o));
}

void SelectObject(TWmf& w, TBytes p) {
  // An unknown index selects nothing, and the current pen, brush and font stay as they are.
  if (const TGdiObject* o = w.Objects.Get(p.U16(0))) SelectInto(w.P.Dc(), *o);
}
void DeleteObject(TWmf& w, TBytes p) { w.Objects.Remove(p.U16(0)); }

void SelectClipRegion(TWmf& w, TBytes p) {
  const TGdiObject* o = w.Objects.Get(p.U16(0));
  // When the index is not a region, an empty rectangle list is passed in Copy mode.
  if (o && o->Kind == TGdiObject::okRegion) w.P.SelectClipRects(o->Region, TClipMode::Copy, false);
  else w.P.SelectClipRects({}, TClipMode::Copy, false);
}
void IntersectClip(TWmf& w, TBytes p) { w.P.IntersectClipRect(Rect(p, 0)); }
void ExcludeClip(TWmf& w, TBytes p) { w.P.ExcludeClipRect(Rect(p, 0)); }
void OffsetClip(TWmf& w, TBytes p) {
  const TPointF d = Point(p, 0);
  w.P.OffsetClip(d.X, d.Y);
}
void FillRegion(TWmf& w, TBytes p) {
  const TGdiObject* region = w.Objects.Get(p.U16(0));
  const TGdiObject* brush = w.Objects.Get(p.U16(2));
  // Nothing is drawn unless both indices resolve, to a region and a brush respectively.
  if (region && region->Kind == TGdiObject::okRegion && brush && brush->Kind == TGdiObject::okBrush)
    w.P.FillRects(region->Region, brush->Brush, false);
}
void PaintRegion(TWmf& w, TBytes p) {
  const TGdiObject* region = w.Objects.Get(p.U16(0));
  if (region && region->Kind == TGdiObject::okRegion) w.P.FillRects(region->Region, w.P.Dc().Brush, false);
}

void MoveTo(TWmf& w, TBytes p) { w.P.MoveTo(Point(p, 0)); }
void LineTo(TWmf& w, TBytes p) { w.P.LineTo(Point(p, 0)); }
void Rectangle(TWmf& w, TBytes p) { w.P.Rectangle(Rect(p, 0)); }
void Ellipse(TWmf& w, TBytes p) { w.P.Ellipse(Rect(p, 0)); }
// The rectangle starts at byte 4; of the two corner values before it, the one at byte 2 is passed
// first.
void RoundRect(TWmf& w, TBytes p) { w.P.RoundRect(Rect(p, 4), p.I16(2), p.I16(0)); }
template <TArcKind Kind>
void ArcRecord(TWmf& w, TBytes p) { w.P.Arc(Kind, Rect(p, 8), Point(p, 4), Point(p, 0)); }
template <TPolyKind Kind>
void PolyRecord(TWmf& w, TBytes p) { w.P.Poly(ReadPoints(p, 2, p.U16(0), false), Kind); }
void PolyPolygon(TWmf& w, TBytes p) {
  const std::uint64_t n = p.U16(0);
  const TBytes countData = p.Sub(2, n, 2);
  std::vector<std::uint32_t> counts(n);
  std::uint64_t total = 0;
  // A record with 2 polygons of 4 and 3 points holds counts at bytes 2..5 and then 7 points from
  // byte 6.
  for (std::uint64_t i = 0; i < n; ++i) total += counts[i] = countData.U16(i * 2);
  w.P.PolyPoly(ReadPoints(p, 2 + n * 2, total, false), counts, true);
}
// The colour fills bytes 0..3, and the point follows at byte 4.
void SetPixel(TWmf& w, TBytes p) { w.P.SetPixel(Point(p, 4), ReadColor(p, 0)); }
// The 32-bit raster operation comes first, and the source coordinates are all zero because there
// is no source image.
void PatBlt(TWmf& w, TBytes p) { w.P.Blit({Extent(p, 4, 8), 0, 0, 0, 0, p.U32(0)}); }

void TextOut(TWmf& w, TBytes p) {
  // The string is padded to an even length, so 5 characters take 6 bytes, and the reference point
  // follows at byte 8.
  const std::uint64_t n = p.U16(0), padded = (n + 1) & ~std::uint64_t(1);
  TTextArgs t;
  t.Text = AnsiToUtf16(p, 2, n);
  t.Ref = Point(p, 2 + padded);
  w.P.Text(t);
}
void ExtTextOut(TWmf& w, TBytes p) {
  TTextArgs t;
  t.Ref = Point(p, 0);
  const std::uint64_t n = p.U16(4);
  t.Options = p.U16(6);
  std::uint64_t at = 8;
  // Either of the two option bits means a clip or opaque rectangle of four words follows at byte
  // 8, read in left, top, right, bottom order, unlike Rect.
  if (t.Options & 6) {
    t.HasRect = true;
    t.Rect = {double(p.I16(8)), double(p.I16(10)), double(p.I16(12)), double(p.I16(14))};
    at += 8;
  }
  t.Text = AnsiToUtf16(p, at, n);
  at += (n + 1) & ~std::uint64_t(1);
  // The spacing array is read only when all n entries are present; otherwise Dx stays empty and
  // the font's own spacing applies.
  if (p.Has(at, n * 2))
    for (std::uint64_t i = 0; i < n; ++i) t.Dx.push_back(p.I16(at + i * 2));
  w.P.Text(t);
}

// The bitmap calls: with a DIB after the fixed words, or, in the short form, a pattern
// operation with one reserved word more.
bool HasBitmap(const TWmf& w) { return w.Words != std::uint64_t(w.Function >> 8) + 3; }

// A dibAt of 0 means the record carries no bitmap. When a bitmap fails to decode, the whole blit
// is dropped. The min keeps the length from wrapping when dibAt lies past the end.
void Blit(TWmf& w, TBytes p, const TRectF& dest, const TRectF& src, std::uint32_t rop, std::uint64_t dibAt,
          bool fromBottom) {
  TBlitArgs b{dest, src.Left, src.Top, src.Right, src.Bottom, rop};
  b.SourceYFromBottom = fromBottom;
  TDecodedImage image;
  if (dibAt) {
    if (!DecodeDib(p.Sub(dibAt, p.Size() - std::min(dibAt, p.Size())), {}, false, image)) return;
    b.Image = &image;
  }
  w.P.Blit(b);
}
void DibBitBlt(TWmf& w, TBytes p) {
  // The short form has one extra reserved word before the extents, so the destination is read from
  // bytes 10 and 14 instead of 8 and 12.
  const std::uint64_t shift = HasBitmap(w) ? 0 : 2;
  const TRectF dest = Extent(p, 8 + shift, 12 + shift);
  // A plain blit copies a block of the destination's size, so the source takes the destination's
  // width and height.
  const TRectF src{double(p.I16(6)), double(p.I16(4)), dest.Right, dest.Bottom};
  Blit(w, p, dest, src, p.U32(0), HasBitmap(w) ? 16 : 0, false);
}
void DibStretchBlt(TWmf& w, TBytes p) {
  const std::uint64_t shift = HasBitmap(w) ? 0 : 2;
  Blit(w, p, Extent(p, 12 + shift, 16 + shift), Extent(p, 4, 8), p.U32(0), HasBitmap(w) ? 20 : 0, false);
}
// The raster operation is at byte 0, the source extent at bytes 4 and 8, the destination at 14 and
// 18 and the DIB at 22; bytes 4..5 are not read; source rows are counted from the bottom.
void StretchDib(TWmf& w, TBytes p) { Blit(w, p, Extent(p, 14, 18), Extent(p, 6, 10), p.U32(0), 22, true); }
void SetDibToDev(TWmf& w, TBytes p) {
  const TRectF dest = Extent(p, 10, 14);
  const TRectF src{double(p.I16(8)), double(p.I16(6)), dest.Right, dest.Bottom};
  // This record carries no raster operation, so a fixed one is passed.
  Blit(w, p, dest, src, 0xCC0020, 18, true);
}

struct TEntry {
  std::uint16_t Function;
  THandler Handler;
};
// Each entry needs a low byte that no other entry shares; otherwise a later entry overwrites an
// earlier one in both tables.
constexpr TEntry kEntries[] = {
    {0x0102, SetBkMode}, {0x0104, SetRop2}, {0x0106, SetPolyFillMode}, {0x0201, SetBkColor},
    {0x0209, SetTextColor}, {0x012E, SetTextAlign}, {0x020B, SetWindowOrg}, {0x020C, SetWindowExt},
    {0x020F, OffsetWindowOrg}, {0x0410, ScaleWindowExt}, {0x001E, SaveDc}, {0x0127, RestoreDc},
    {0x02FA, CreatePen}, {0x02FC, CreateBrush}, {0x0142, CreatePatternBrush}, {0x02FB, CreateFont},
    {0x00F7, CreatePlaceholder}, {0x01F9, CreatePlaceholder}, {0x06FF, CreateRegion}, {0x012D, SelectObject},
    {0x01F0, DeleteObject}, {0x012C, SelectClipRegion}, {0x0416, IntersectClip}, {0x0415, ExcludeClip},
    {0x0220, OffsetClip}, {0x0228, FillRegion}, {0x012B, PaintRegion}, {0x0214, MoveTo}, {0x0213, LineTo},
    {0x041B, Rectangle}, {0x0418, Ellipse}, {0x061C, RoundRect}, {0x0817, ArcRecord<TArcKind::Arc>},
    {0x0830, ArcRecord<TArcKind::Chord>}, {0x081A, ArcRecord<TArcKind::Pie>},
    {0x0324, PolyRecord<TPolyKind::Polygon>}, {0x0325, PolyRecord<TPolyKind::Polyline>},
    {0x0538, PolyPolygon}, {0x041F, SetPixel}, {0x061D, PatBlt}, {0x0521, TextOut}, {0x0A32, ExtTextOut},
    {0x0940, DibBitBlt}, {0x0B41, DibStretchBlt}, {0x0F43, StretchDib}, {0x0D33, SetDibToDev},
};

// WMF function numbers differ in their low byte, so one byte indexes the table.
const std::array<THandler, 256>& Handlers() {
  // The table is built once, on first use, as a function-local static.
  static const std::array<THandler, 256> table = [] {
    std::array<THandler, 256> t{};
    for (const TEntry& e : kEntries) t[e.Function & 0xFF] = e.Handler;
    return t;
  }();
  return table;
}
const std::array<std::uint16_t, 256>& Functions() {
  // Keeping the full function number lets the dispatcher skip a record that shares a low byte with
  // a known one but differs in its high byte.
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> t{};
    for (const TEntry& e : kEntries) t[e.Function & 0xFF] = e.Function;
    return t;
  }();
  return table;
}
}  // namespace

void PlayWmfRecords(TBytes file, const TMetafileHeader& header, TPlayer& player) {
  // The object table is sized from the header's object count.
  TWmf w{player, TObjectTable(header.ObjectCount)};
  std::uint64_t at = header.RecordsStart;
  for (std::uint64_t n = 0; at < file.Size(); ++n) {
    // A file with more than kMaxRecords records is rejected rather than played without end.
    if (n >= kMaxRecords) throw EBadRecord("the metafile has too many records");
    const std::uint64_t words = file.U32(at);
    const std::uint16_t function = file.U16(at + 4);
    // Three words is the smallest record, just its 6-byte header, and the whole record must lie
    // inside the file.
    if (words < 3 || !file.Has(at, words * 2)) throw EBadRecord("a record's size is out of range");
    // Function 0 ends the records normally, and whatever follows is ignored.
    if (function == 0) return;
    const std::uint8_t slot = function & 0xFF;
    // Records with no handler, or with a differing high byte, are skipped without error.
    if (Handlers()[slot] && Functions()[slot] == function) {
      w.Function = function;
      w.Words = words;
      // The handler receives only the parameter bytes: a record of 5 words passes 4 bytes.
      Handlers()[slot](w, file.Sub(at + kRecordHeader, words * 2 - kRecordHeader));
    }
    // The next record begins words*2 bytes later, so a record of 5 words advances 10 bytes.
    at += words * 2;
  }
}

}  // namespace pictavo::metafile
