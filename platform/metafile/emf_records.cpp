// Enhanced metafile records: 32-bit fields in natural order; offsets inside a record
// count from its first byte. Comment records (EMF+ among them) are passed over so the
// GDI records that accompany them play.
#include <array>

#include "platform/metafile/records.h"
#include "platform/metafile/wmf_records.h"

namespace pictavo::metafile {

namespace {
// The state of one playback: the player that draws, and the table of objects the file creates,
// sized from its header and living only for this file.
struct TEmf {
  TPlayer& P;
  TObjectTable Objects;
};

using THandler = void (*)(TEmf&, TBytes);

TPointF PointL(TBytes r, std::uint64_t at) { return {double(r.I32(at)), double(r.I32(at + 4))}; }
// Six floats in record order, matching the order of TMatrix's fields.
TMatrix XForm(TBytes r, std::uint64_t at) {
  return {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
}

// The bounds rectangle fills bytes 8 to 24, the point count sits at 24 and the points start at 28;
// `Wide` selects 32-bit coordinates (8 bytes a point) over 16-bit ones (4 bytes).
template <TPolyKind Kind, bool Wide>
void PolyRecord(TEmf& e, TBytes r) { e.P.Poly(ReadPoints(r, 28, r.U32(24), Wide), Kind); }

template <bool Closed, bool Wide>
void PolyPolyRecord(TEmf& e, TBytes r) {
  // The polygon count is at 24 and the total point count at 28, then one 32-bit count per polygon,
  // then the points; with 2 polygons the counts fill 32 to 40 and the points start at 40.
  const std::uint64_t n = r.U32(24), total = r.U32(28);
  const TBytes countData = r.Sub(32, n, 4);
  std::vector<std::uint32_t> counts(n);
  for (std::uint64_t i = 0; i < n; ++i) counts[i] = countData.U32(i * 4);
  e.P.PolyPoly(ReadPoints(r, 32 + n * 4, total, Wide), counts, Closed);
}

// Points with a type byte each: move, line, Bézier (in threes), and a close flag.
template <bool Wide>
void PolyDraw(TEmf& e, TBytes r) {
  const std::uint64_t n = r.U32(24);
  const std::vector<TPointF> points = ReadPoints(r, 28, n, Wide);
  // The type bytes follow the points; for 4 wide points those fill 28 to 60 and the types start at
  // 60.
  const TBytes types = r.Sub(28 + n * (Wide ? 8 : 4), n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint8_t type = types.U8(i);
    // Bits 1 and 2 give the kind: 6 moves, 4 starts a Bézier and 2 draws a line. A Bézier with
    // fewer than three points left falls through to a line.
    if ((type & 6) == 6) {
      e.P.MoveTo(points[i]);
    } else if ((type & 6) == 4 && i + 3 <= n) {
      e.P.Poly(std::span(points).subspan(i, 3), TPolyKind::BezierTo);
      // Together with the loop's increment this steps past all three points, so the close flag
      // below is read from the third one.
      i += 2;
    } else {
      e.P.LineTo(points[i]);
    }
    if (types.U8(i) & 1) e.P.CloseFigure();
  }
}

void SetWindowExt(TEmf& e, TBytes r) {
  // A zero extent in either direction is ignored and the previous extent kept.
  if (const TPointF x = PointL(r, 8); x.X != 0 && x.Y != 0) e.P.Dc().WindowExt = x;
}
void SetWindowOrg(TEmf& e, TBytes r) { e.P.Dc().WindowOrg = PointL(r, 8); }
void SetViewportExt(TEmf& e, TBytes r) {
  if (const TPointF x = PointL(r, 8); x.X != 0 && x.Y != 0) e.P.Dc().ViewportExt = x;
}
void SetViewportOrg(TEmf& e, TBytes r) { e.P.Dc().ViewportOrg = PointL(r, 8); }
// Multiplies the extent by two fractions; an extent of 100 scaled by 3/2 becomes 150. Any zero
// term leaves the extent unchanged. Type 31 instantiates the viewport form and 32 the window form.
template <bool Window>
void ScaleExt(TEmf& e, TBytes r) {
  const double xNum = r.I32(8), xDen = r.I32(12), yNum = r.I32(16), yDen = r.I32(20);
  if (xNum == 0 || xDen == 0 || yNum == 0 || yDen == 0) return;
  TPointF& ext = Window ? e.P.Dc().WindowExt : e.P.Dc().ViewportExt;
  ext = {ext.X * xNum / xDen, ext.Y * yNum / yDen};
}
void SetMapMode(TEmf& e, TBytes r) {
  // Values outside 1 to 8 are ignored.
  if (const std::uint32_t m = r.U32(8); m >= mmText && m <= mmAnisotropic) e.P.Dc().MapMode = int(m);
}
// 2 means opaque; every other value means transparent.
void SetBkMode(TEmf& e, TBytes r) { e.P.Dc().Background.Opaque = r.U32(8) == 2; }
// 2 selects winding fill; every other value selects alternate.
void SetPolyFillMode(TEmf& e, TBytes r) { e.P.Dc().Winding = r.U32(8) == 2; }
void SetRop2(TEmf& e, TBytes r) {
  // Only the sixteen binary raster operations, 1 to 16, are accepted.
  if (const std::uint32_t v = r.U32(8); v >= 1 && v <= 16) e.P.Dc().Rop2 = int(v);
}
void SetTextAlign(TEmf& e, TBytes r) { e.P.Dc().TextAlign = r.U32(8); }
void SetTextColor(TEmf& e, TBytes r) { e.P.Dc().TextColor = ReadColor(r, 8); }
void SetBkColor(TEmf& e, TBytes r) { e.P.Dc().Background.Color = ReadColor(r, 8); }
// 2 means clockwise; every other value means counter-clockwise.
void SetArcDirection(TEmf& e, TBytes r) { e.P.Dc().Clockwise = r.U32(8) == 2; }
void SaveDc(TEmf& e, TBytes) { e.P.SaveDc(); }
// The index is passed on signed, so negative values reach the player as they are.
void RestoreDc(TEmf& e, TBytes r) { e.P.RestoreDc(r.I32(8)); }

void SetWorldTransform(TEmf& e, TBytes r) {
  if (const TMatrix m = XForm(r, 8); Usable(m)) e.P.Dc().World = m;
}
// Mode 1 resets to identity, 2 applies `x` before the current transform, 3 applies it after, and 4
// replaces the transform. Unknown modes return early, and a result that fails Usable leaves the
// world transform unchanged.
void ModifyWorldTransform(TEmf& e, TBytes r) {
  const TMatrix x = XForm(r, 8);
  TMatrix& world = e.P.Dc().World;
  TMatrix next = world;
  switch (r.U32(32)) {
    case 1: next = {}; break;
    case 2: next = Then(x, world); break;
    case 3: next = Then(world, x); break;
    case 4: next = x; break;
    default: return;
  }
  if (Usable(next)) world = next;
}

// The object's index, at offset 8 in each creating record, names the slot it fills.
void Put(TEmf& e, std::uint32_t index, TGdiObject o) { e.Objects.Put(index, std::move(o)); }
void CreatePen(TEmf& e, TBytes r) {
  TGdiObject o(TGdiObject::okPen);
  // Style at 12, width at 16 (the x of a point; its y at 20 is not read) and colour at 24.
  o.Pen = MakePen(r.U32(12), r.I32(16), ReadColor(r, 24));
  Put(e, r.U32(8), std::move(o));
}
// Style at 28, width at 32, brush style at 36 and colour at 40.
void ExtCreatePen(TEmf& e, TBytes r) {
  TGdiObject o(TGdiObject::okPen);
  const std::uint32_t style = r.U32(28);
  o.Pen = MakePen(style, r.U32(32), ReadColor(r, 40));
  // A pen with none of the type bits in 0xF0000 set is taken as cosmetic.
  o.Pen.Cosmetic = (style & 0xF0000) == 0;
  if (r.U32(36) == 1) o.Pen.Dash = TDash::Null;  // a pen drawn with the null brush
  Put(e, r.U32(8), std::move(o));
}
void CreateBrush(TEmf& e, TBytes r) {
  TGdiObject o(TGdiObject::okBrush);
  o.Brush = MakeBrush(r.U32(12), ReadColor(r, 16), r.U32(20));
  Put(e, r.U32(8), std::move(o));
}
// The BITMAPINFO and pixels a record points at; empty views when it has none.
TBytes Info(TBytes r, std::uint64_t offAt) {
  // The offset is at `offAt` and the size at `offAt + 4`; a size of 0 yields an empty view.
  const std::uint32_t size = r.U32(offAt + 4);
  return size ? r.Sub(r.U32(offAt), size) : TBytes();
}
void CreateDibPatternBrush(TEmf& e, TBytes r) {
  TGdiObject o(TGdiObject::okBrush);
  o.Brush.Kind = TBrushKind::Pattern;
  auto image = std::make_shared<TDecodedImage>();
  // When decoding fails the brush is still stored, as a pattern brush with no pattern.
  if (DecodeDib(Info(r, 16), Info(r, 24), false, *image)) o.Brush.Pattern = std::move(image);
  Put(e, r.U32(8), std::move(o));
}
void CreateFont(TEmf& e, TBytes r) {
  TGdiObject o(TGdiObject::okFont);
  o.Font = ReadLogFont(r, 12, true);
  Put(e, r.U32(8), std::move(o));
}
// Palettes are not used for drawing, but they fill a slot so later selects and deletes of that
// index find an object.
void CreatePalette(TEmf& e, TBytes r) { Put(e, r.U32(8), TGdiObject(TGdiObject::okOther)); }

// An object of the table, or a stock object (index with the high bit set) made in `stock`.
const TGdiObject* Lookup(const TEmf& e, std::uint32_t index, TGdiObject& stock) {
  // Indices without the high bit are looked up in the table; stock objects are built into the
  // caller's `stock`, which must outlive the returned pointer.
  if (!(index & 0x80000000)) return e.Objects.Get(index);
  return StockObject(index, stock) ? &stock : nullptr;
}

void SelectObject(TEmf& e, TBytes r) {
  TGdiObject stock;
  // An index that names nothing is ignored, and the selection stays as it was.
  if (const TGdiObject* o = Lookup(e, r.U32(8), stock)) SelectInto(e.P.Dc(), *o);
}
void DeleteObject(TEmf& e, TBytes r) { e.Objects.Remove(r.U32(8)); }

void MoveTo(TEmf& e, TBytes r) { e.P.MoveTo(PointL(r, 8)); }
void LineTo(TEmf& e, TBytes r) { e.P.LineTo(PointL(r, 8)); }
void Rectangle(TEmf& e, TBytes r) { e.P.Rectangle(ReadRectL(r, 8)); }
void Ellipse(TEmf& e, TBytes r) { e.P.Ellipse(ReadRectL(r, 8)); }
void RoundRect(TEmf& e, TBytes r) { e.P.RoundRect(ReadRectL(r, 8), r.I32(24), r.I32(28)); }
template <TArcKind Kind>
void ArcRecord(TEmf& e, TBytes r) { e.P.Arc(Kind, ReadRectL(r, 8), PointL(r, 24), PointL(r, 32)); }
// The radius is read unsigned and the two angles as floats, in degrees.
void AngleArc(TEmf& e, TBytes r) { e.P.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24)); }
void SetPixel(TEmf& e, TBytes r) { e.P.SetPixel(PointL(r, 8), ReadColor(r, 16)); }

void BeginPath(TEmf& e, TBytes) { e.P.BeginPath(); }
void EndPath(TEmf& e, TBytes) { e.P.EndPath(); }
void CloseFigure(TEmf& e, TBytes) { e.P.CloseFigure(); }
void AbortPath(TEmf& e, TBytes) { e.P.AbortPath(); }
template <bool Fill, bool Stroke>
void DrawPath(TEmf& e, TBytes) { e.P.DrawPath(Fill, Stroke); }
// Values outside 1 to 5 fall back to Copy.
TClipMode ClipMode(std::uint32_t mode) { return mode >= 1 && mode <= 5 ? TClipMode(mode) : TClipMode::Copy; }
void SelectClipPath(TEmf& e, TBytes r) { e.P.SelectClipPath(ClipMode(r.U32(8))); }

void IntersectClip(TEmf& e, TBytes r) { e.P.IntersectClipRect(ReadRectL(r, 8)); }
void ExcludeClip(TEmf& e, TBytes r) { e.P.ExcludeClipRect(ReadRectL(r, 8)); }
void OffsetClip(TEmf& e, TBytes r) { e.P.OffsetClip(r.I32(8), r.I32(12)); }
void ExtSelectClipRgn(TEmf& e, TBytes r) {
  const std::uint64_t size = r.U32(8);
  // Region data size at 8 and mode at 12, with the data from 16; a size of 0 passes an empty list
  // to the player.
  e.P.SelectClipRects(size ? ReadRegionData(r, 16, size) : std::vector<TRectF>{}, ClipMode(r.U32(12)), true);
}
void FillRgn(TEmf& e, TBytes r) {
  TGdiObject stock;
  // The brush index is at 28, the region size at 24 and the region data from 32; only a brush
  // object fills the region.
  const TGdiObject* o = Lookup(e, r.U32(28), stock);
  if (o && o->Kind == TGdiObject::okBrush) e.P.FillRects(ReadRegionData(r, 32, r.U32(24)), o->Brush, false);
}
// Fills with the currently selected brush rather than one named by the record.
void PaintRgn(TEmf& e, TBytes r) { e.P.FillRects(ReadRegionData(r, 28, r.U32(24)), e.P.Dc().Brush, false); }

void Text(TEmf& e, TBytes r, bool wide) {
  TTextArgs t;
  // The text block starts at 36: reference point, character count at 44, string offset at 48,
  // options at 52, rectangle from 56 to 72 and spacing offset at 72.
  t.Ref = PointL(r, 36);
  const std::uint64_t n = r.U32(44);
  t.Text = wide ? Utf16Text(r, r.U32(48), n) : AnsiToUtf16(r, r.U32(48), n);
  t.Options = r.U32(52);
  t.HasRect = !(t.Options & 0x100);  // ETO_NO_RECT
  t.Rect = ReadRectL(r, 56);
  if (const std::uint32_t offDx = r.U32(72); offDx != 0) {
    // With ETO_PDY the spacing holds x and y advances in pairs.
    const std::uint64_t step = t.Options & 0x2000 ? 8 : 4;
    // With three characters and the y flag set, values are read at 0, 8 and 16, so only the x
    // advances are kept.
    const TBytes dx = r.Sub(offDx, n, step);
    for (std::uint64_t i = 0; i < n; ++i) t.Dx.push_back(dx.I32(i * step));
  }
  e.P.Text(t);
}
void ExtTextOutW(TEmf& e, TBytes r) { Text(e, r, true); }
void ExtTextOutA(TEmf& e, TBytes r) { Text(e, r, false); }

// The bitmap records share one shape: a destination, a source rectangle, a raster
// operation and an optional BITMAPINFO with pixels found through offsets.
struct TBlitLayout {
  // For BitBlt the destination is at 24, its size at 32, the raster operation at 40, the source at
  // 44, and the bitmap offset and size at 84 and 88, with the pixels' offset and size at 92 and
  // 96. A source-size offset of 0 reuses the destination size, and a raster-operation offset of 0
  // uses 0xCC0020.
  std::uint64_t Dest, DestSize, Src, SrcSize, Rop, Info;  // record offsets; 0 for "none"
  // DIB records count the source rectangle's y from the bottom of the bitmap.
  bool FromBottom;
};

void BlitRecord(TEmf& e, TBytes r, const TBlitLayout& l, double opacity, bool alpha) {
  const TPointF dest = PointL(r, l.Dest), destSize = PointL(r, l.DestSize), src = PointL(r, l.Src);
  const TPointF srcSize = l.SrcSize ? PointL(r, l.SrcSize) : destSize;
  TBlitArgs b{{dest.X, dest.Y, destSize.X, destSize.Y}, src.X, src.Y, srcSize.X, srcSize.Y};
  b.Rop = l.Rop ? r.U32(l.Rop) : 0xCC0020;
  b.SourceYFromBottom = l.FromBottom;
  b.Opacity = opacity;
  TDecodedImage image;
  const TBytes info = Info(r, l.Info), bits = Info(r, l.Info + 8);
  // A record with no bitmap still blits, with no image, so raster operations that need no source
  // still play.
  if (info.Size()) {
    // A bitmap the reader refuses drops the whole record. The decoded image lives only for this
    // call.
    if (!DecodeDib(info, bits, alpha, image)) return;
    b.Image = &image;
  }
  e.P.Blit(b);
}
void BitBlt(TEmf& e, TBytes r) { BlitRecord(e, r, {24, 32, 44, 0, 40, 84, false}, 1, false); }
void StretchBlt(TEmf& e, TBytes r) { BlitRecord(e, r, {24, 32, 44, 100, 40, 84, false}, 1, false); }
void StretchDiBits(TEmf& e, TBytes r) { BlitRecord(e, r, {24, 72, 32, 40, 68, 48, true}, 1, false); }
void SetDiBitsToDevice(TEmf& e, TBytes r) { BlitRecord(e, r, {24, 40, 32, 40, 0, 48, true}, 1, false); }
void AlphaBlend(TEmf& e, TBytes r) {
  // The blend function starts at 40: its constant alpha is byte 42 and bit 0 of byte 43 asks for
  // per-pixel alpha; a constant alpha of 128 gives an opacity of about 0.502.
  const bool sourceAlpha = (r.U8(43) & 1) != 0;
  BlitRecord(e, r, {24, 32, 44, 100, 0, 84, false}, r.U8(42) / 255.0, sourceAlpha);
}

// The table covers types 0 to 122; higher types are skipped like any type without a handler.
constexpr std::size_t kTypes = 123;
struct TEntry {
  std::uint32_t Type;
  THandler Handler;
};
constexpr TEntry kEntries[] = {
    {2, PolyRecord<TPolyKind::Bezier, true>}, {3, PolyRecord<TPolyKind::Polygon, true>},
    {4, PolyRecord<TPolyKind::Polyline, true>}, {5, PolyRecord<TPolyKind::BezierTo, true>},
    {6, PolyRecord<TPolyKind::PolylineTo, true>}, {7, PolyPolyRecord<false, true>}, {8, PolyPolyRecord<true, true>},
    {9, SetWindowExt}, {10, SetWindowOrg}, {11, SetViewportExt}, {12, SetViewportOrg}, {15, SetPixel},
    {17, SetMapMode}, {18, SetBkMode}, {19, SetPolyFillMode}, {20, SetRop2}, {22, SetTextAlign},
    {24, SetTextColor}, {25, SetBkColor}, {26, OffsetClip}, {27, MoveTo}, {29, ExcludeClip}, {30, IntersectClip},
    {31, ScaleExt<false>}, {32, ScaleExt<true>}, {33, SaveDc}, {34, RestoreDc}, {35, SetWorldTransform},
    {36, ModifyWorldTransform}, {37, SelectObject}, {38, CreatePen}, {39, CreateBrush}, {40, DeleteObject},
    {41, AngleArc}, {42, Ellipse}, {43, Rectangle}, {44, RoundRect}, {45, ArcRecord<TArcKind::Arc>},
    {46, ArcRecord<TArcKind::Chord>}, {47, ArcRecord<TArcKind::Pie>}, {49, CreatePalette}, {54, LineTo},
    {55, ArcRecord<TArcKind::ArcTo>}, {56, PolyDraw<true>}, {57, SetArcDirection}, {59, BeginPath},
    {60, EndPath}, {61, CloseFigure}, {62, DrawPath<true, false>}, {63, DrawPath<true, true>},
    {64, DrawPath<false, true>}, {67, SelectClipPath}, {68, AbortPath}, {71, FillRgn}, {74, PaintRgn},
    {75, ExtSelectClipRgn}, {76, BitBlt}, {77, StretchBlt}, {80, SetDiBitsToDevice}, {81, StretchDiBits},
    {82, CreateFont}, {83, ExtTextOutA}, {84, ExtTextOutW}, {85, PolyRecord<TPolyKind::Bezier, false>},
    {86, PolyRecord<TPolyKind::Polygon, false>}, {87, PolyRecord<TPolyKind::Polyline, false>},
    {88, PolyRecord<TPolyKind::BezierTo, false>}, {89, PolyRecord<TPolyKind::PolylineTo, false>},
    {90, PolyPolyRecord<false, false>}, {91, PolyPolyRecord<true, false>}, {92, PolyDraw<false>},
    {93, CreateDibPatternBrush}, {94, CreateDibPatternBrush}, {95, ExtCreatePen}, {114, AlphaBlend},
};

// Built once, on first use, from kEntries; types with no entry keep a null handler.
const std::array<THandler, kTypes>& Handlers() {
  static const std::array<THandler, kTypes> table = [] {
    std::array<THandler, kTypes> t{};
    for (const TEntry& e : kEntries) t[e.Type] = e.Handler;
    return t;
  }();
  return table;
}
}  // namespace

// Walks the records from the end of the header, each starting with a 32-bit type and a 32-bit
// size, and hands each known record to its handler as a view limited to that record.
void PlayEmfRecords(TBytes file, const TMetafileHeader& header, TPlayer& player) {
  constexpr std::uint32_t kEof = 14;
  TEmf e{player, TObjectTable(header.ObjectCount)};
  std::uint64_t at = header.RecordsStart;
  // The walk stops at the end-of-file record or at the end of the data; a record count past
  // kMaxRecords throws.
  for (std::uint64_t n = 0; at < file.Size(); ++n) {
    if (n >= kMaxRecords) throw EBadRecord("the metafile has too many records");
    const std::uint32_t type = file.U32(at);
    const std::uint64_t size = file.U32(at + 4);
    // The size is checked before the end-of-file test, so a damaged end record still aborts the
    // whole playback with EBadRecord.
    if (size < 8 || size % 4 != 0 || !file.Has(at, size)) throw EBadRecord("a record's size is out of range");
    if (type == kEof) return;
    if (type < kTypes && Handlers()[type]) Handlers()[type](e, file.Sub(at, size));
    at += size;
  }
}

}  // namespace pictavo::metafile
