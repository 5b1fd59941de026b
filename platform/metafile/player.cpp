/*
 * Turns the drawing calls that WMF and EMF playback share into target-pixel paths and canvas
 * calls. Logical coordinates go through ToTarget, which combines the DC's world transform, its
 * page mapping and the fixed reference-to-target matrix; a shape is dropped when that matrix is
 * not Usable. Between BeginPath and the call that ends the bracket, figures collect in path_
 * instead of being drawn, and figureOpen_ says whether the next line or arc extends the last
 * figure. SaveDc and RestoreDc keep saved_ and the canvas clip stack at equal depth.
 */
#include "platform/metafile/player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::metafile {

namespace {
// These are flag bits and binary raster codes that the player tests. The Qt canvas maps rop2 6 to
// inverting the destination and 7 to XOR.
constexpr std::uint32_t kTaUpdateCp = 1;
constexpr std::uint32_t kEtoOpaque = 2, kEtoClipped = 4;
constexpr int kRop2Not = 6, kRop2XorPen = 7;

// The ternary raster operation's index byte, and whether it reads the source at all.
std::uint32_t RopIndex(std::uint32_t rop) { return (rop >> 16) & 0xFF; }
// Compares result bits 0, 1, 4 and 5 with bits 2, 3, 6 and 7, which differ only in the source
// input; any mismatch means the result depends on the source. For example, 0xCC gives 0x33 (uses
// the source) and 0xF0 gives 0 (does not).
bool UsesSource(std::uint32_t rop) {
  const std::uint32_t i = RopIndex(rop);
  return (((i >> 2) ^ i) & 0x33) != 0;
}
}  // namespace

TPlayer::TPlayer(TCanvas& canvas, const TMatrix& refToTarget, double devicePerMmX, double devicePerMmY)
    : canvas_(canvas), refToTarget_(refToTarget), devicePerMmX_(devicePerMmX), devicePerMmY_(devicePerMmY) {}

// Recomputed on every call, so it follows the latest mapping or transform record; it applies
// world, then page, then reference-to-target.
TMatrix TPlayer::ToTarget() const {
  return Then(Then(dc_.World, PageMatrix(dc_, devicePerMmX_, devicePerMmY_)), refToTarget_);
}

void TPlayer::SaveDc() {
  // Past kMaxSaveDepth a save is ignored, clip push included, so the two stacks stay the same
  // depth.
  if (saved_.size() >= std::size_t(kMaxSaveDepth)) return;
  saved_.push_back(dc_);
  canvas_.PushClip();
}

void TPlayer::RestoreDc(std::int32_t which) {
  const std::int64_t depth = std::int64_t(saved_.size());
  // A negative which counts back from the top, and a positive one names a level counted from 1 at
  // the bottom. With 3 saves, -1 gives n=1 and 2 gives n=2, leaving one save. Zero or an
  // out-of-range level is ignored, and one clip is popped per dropped level.
  const std::int64_t n = which < 0 ? -std::int64_t(which) : depth - which + 1;
  if (which == 0 || n < 1 || n > depth) return;
  dc_ = saved_[std::size_t(depth - n)];
  saved_.resize(std::size_t(depth - n));
  for (std::int64_t i = 0; i < n; ++i) canvas_.PopClip();
}

TPath TPlayer::RectShape(const TRectF& r, void (*add)(TPath&, const TRectF&), bool exclusive) const {
  TPath path;
  const TMatrix m = ToTarget();
  if (!Usable(m)) return path;
  if (!AxisAligned(m)) {
    add(path, r);
    return Transformed(path, m);
  }
  // For a scale-and-translate matrix the corners are mapped and reordered, so a flipped axis still
  // gives Left<Right and Top<Bottom. For example, (0,0)-(10,10) under y' = 100 - y becomes
  // (0,90)-(10,100), and exclusive turns it into (0,90)-(9,99). Any other matrix transforms the
  // logical outline instead, with no shrink.
  const TPointF a = m.Map({r.Left, r.Top}), b = m.Map({r.Right, r.Bottom});
  TRectF t{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  if (exclusive) {
    t.Right = std::max(t.Left, t.Right - 1);
    t.Bottom = std::max(t.Top, t.Bottom - 1);
  }
  add(path, t);
  return path;
}

TPenSpec TPlayer::PenInTarget() const {
  const TLogPen& p = dc_.Pen;
  // Geometric widths scale by the square root of the area factor: a width-3 pen under x2 and y0.5
  // has determinant 1 and stays 3. Cosmetic pens get width 0.
  const double scale = std::sqrt(std::abs(Determinant(ToTarget())));
  return {p.Dash, p.Color, p.Cosmetic ? 0 : std::abs(p.Width) * scale, p.Cap, p.Join};
}

TBrushSpec TPlayer::BrushSpec(const TLogBrush& b) const {
  TBrushSpec spec{b.Kind, b.Color, b.Hatch, {}};
  if (b.Kind == TBrushKind::Pattern) {
    if (b.Pattern) spec.Pattern = b.Pattern->View();
    else spec.Kind = TBrushKind::Null;
  }
  return spec;
}

void TPlayer::Fill(const TPath& path) {
  if (path.Empty() || dc_.Brush.Kind == TBrushKind::Null) return;
  canvas_.FillPath(path, BrushSpec(dc_.Brush), dc_.Background, dc_.Winding, dc_.Rop2);
}

void TPlayer::Stroke(const TPath& path) {
  if (path.Empty() || dc_.Pen.Dash == TDash::Null) return;
  canvas_.StrokePath(path, PenInTarget(), dc_.Background, dc_.Rop2);
}

void TPlayer::AddToBracket(const TPath& path) {
  if (path_.Points.size() + path.Points.size() > kMaxPathPoints) throw EBadRecord("the path has too many points");
  AppendPath(path_, path);
}

void TPlayer::Figure(TPath path, bool closed) {
  // Inside a bracket the shape is only collected and the figure counts as finished. Outside, a
  // closed shape is filled and then stroked, so the outline lies on top.
  if (inBracket_) {
    AddToBracket(path);
    figureOpen_ = false;
    return;
  }
  if (closed) Fill(path);
  Stroke(path);
}

void TPlayer::MoveTo(TPointF p) {
  dc_.Current = p;
  figureOpen_ = false;
}

void TPlayer::LineTo(TPointF p) {
  const TPointF points[] = {p};
  Poly(points, TPolyKind::PolylineTo);
}

void TPlayer::Rectangle(const TRectF& r) { Figure(RectShape(r, AddRectangle, true), true); }
void TPlayer::Ellipse(const TRectF& r) { Figure(RectShape(r, AddEllipse, true), true); }

void TPlayer::RoundRect(const TRectF& r, double cornerW, double cornerH) {
  TPath path;
  AddRoundRect(path, r, cornerW, cornerH);
  const TMatrix m = ToTarget();
  if (Usable(m)) Figure(Transformed(path, m), true);
}

void TPlayer::ContinueFigure(const TPath& path) {
  // Outside a bracket a continued line or arc is only stroked; inside, it leaves the figure open
  // for CloseFigure.
  if (!inBracket_) return Stroke(path);
  AddToBracket(path);
  figureOpen_ = true;
}

void TPlayer::Arc(TArcKind kind, const TRectF& r, TPointF start, TPointF end) {
  const TMatrix m = ToTarget();
  if (!Usable(m)) return;
  // The page's y axis may point up; the arc's direction is judged on the target.
  const bool clockwise = dc_.Clockwise != (Determinant(m) < 0);
  const bool to = kind == TArcKind::ArcTo;
  TPath path;
  if (to && !JoinsFigure()) path.MoveTo(dc_.Current);
  const TPointF last = AddArc(path, r, start, end, clockwise, !to);
  if (kind == TArcKind::Pie) path.LineTo({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  const bool closed = kind == TArcKind::Chord || kind == TArcKind::Pie;
  if (closed) path.Close();
  if (!to) return Figure(Transformed(path, m), closed);
  dc_.Current = last;
  ContinueFigure(Transformed(path, m));
}

void TPlayer::AngleArc(TPointF centre, double radius, double startDeg, double sweepDeg) {
  const TMatrix m = ToTarget();
  if (!Usable(m) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return;
  TPath path;
  if (!JoinsFigure()) path.MoveTo(dc_.Current);
  dc_.Current = AddAngleArc(path, centre, std::abs(radius), startDeg, sweepDeg);
  ContinueFigure(Transformed(path, m));
}

void TPlayer::Poly(std::span<const TPointF> points, TPolyKind kind) {
  const bool continues = kind == TPolyKind::PolylineTo || kind == TPolyKind::BezierTo;
  const bool bezier = kind == TPolyKind::Bezier || kind == TPolyKind::BezierTo;
  if (points.empty()) return;
  // The To kinds start at Current and treat every point as a target; the others start at
  // points[0]. Beziers take three points per curve and a short final group is dropped, so BezierTo
  // with 7 points draws two curves yet moves Current to the 7th, even if nothing is drawn.
  const TPointF start = continues ? dc_.Current : points[0];
  const std::span<const TPointF> rest = continues ? points : points.subspan(1);
  if (rest.size() < (bezier ? 3u : 1u)) return;
  const TMatrix m = ToTarget();
  TPath path;
  if (!(continues && JoinsFigure())) path.MoveTo(m.Map(start));
  for (std::size_t i = 0; i < rest.size();) {
    if (!bezier) {
      path.LineTo(m.Map(rest[i++]));
    } else if (i + 3 <= rest.size()) {
      path.CubicTo(m.Map(rest[i]), m.Map(rest[i + 1]), m.Map(rest[i + 2]));
      i += 3;
    } else {
      break;
    }
  }
  if (continues) dc_.Current = points.back();
  if (!Usable(m)) return;
  if (continues) return ContinueFigure(path);
  if (kind == TPolyKind::Polygon) path.Close();
  Figure(std::move(path), kind == TPolyKind::Polygon);
}

void TPlayer::PolyPoly(std::span<const TPointF> points, std::span<const std::uint32_t> counts, bool closed) {
  const TMatrix m = ToTarget();
  if (!Usable(m)) return;
  TPath path;
  std::uint64_t at = 0;
  // counts split the flat point list in order. A count of 0 or 1 draws nothing but still consumes
  // its points, and a count beyond the remaining points throws. For example, counts {3,1,4} over 8
  // points draw points 0-2 and 4-7. The check keeps at within points.size(), so the subtraction
  // cannot wrap.
  for (std::uint32_t n : counts) {
    if (n > points.size() - at) throw EBadRecord("a polygon has more points than its record");
    if (n >= 2) {
      path.MoveTo(m.Map(points[at]));
      for (std::uint32_t i = 1; i < n; ++i) path.LineTo(m.Map(points[at + i]));
      if (closed) path.Close();
    }
    at += n;
  }
  Figure(std::move(path), closed);
}

void TPlayer::SetPixel(TPointF p, TColorRef color) {
  const TMatrix m = ToTarget();
  if (!Usable(m)) return;
  const TPointF t = m.Map(p);
  TPath dot;
  AddRectangle(dot, {std::floor(t.X), std::floor(t.Y), std::floor(t.X) + 1, std::floor(t.Y) + 1});
  canvas_.FillPath(dot, {TBrushKind::Solid, color, 0, {}}, dc_.Background, false, kRop2CopyPen);
}

TPath TPlayer::RectsInTarget(std::span<const TRectF> rects, bool referenceUnits) const {
  TPath path;
  for (const TRectF& r : rects) {
    // Logical rectangles use RectShape without the exclusive shrink. Reference-unit rectangles
    // skip world and page mapping and use refToTarget_ alone.
    if (!referenceUnits) {
      AppendPath(path, RectShape(r, AddRectangle, false));
      continue;
    }
    const TPointF a = refToTarget_.Map({r.Left, r.Top}), b = refToTarget_.Map({r.Right, r.Bottom});
    AddRectangle(path, {a.X, a.Y, b.X, b.Y});
  }
  return path;
}

void TPlayer::FillRects(std::span<const TRectF> rects, const TLogBrush& brush, bool referenceUnits) {
  const TPath path = RectsInTarget(rects, referenceUnits);
  if (!path.Empty() && brush.Kind != TBrushKind::Null)
    canvas_.FillPath(path, BrushSpec(brush), dc_.Background, false, dc_.Rop2);
}

void TPlayer::Text(const TTextArgs& t) {
  const TMatrix m = ToTarget();
  if (!Usable(m) || t.Text.empty()) return;
  const TLogFont& f = dc_.Font;
  const bool updateCp = (dc_.TextAlign & kTaUpdateCp) != 0;
  const double sx = ScaleX(m), sy = ScaleY(m);
  TTextRun run;
  run.Text = t.Text;
  run.Origin = m.Map(updateCp ? dc_.Current : t.Ref);
  // A zero height falls back to -12 in target pixels; any other height keeps its sign and scales
  // by the y scale.
  run.Font.PixelHeight = f.Height != 0 ? f.Height * sy : -12;
  run.Font.CharWidth = std::abs(double(f.Width)) * sx;
  run.Font.Weight = f.Weight;
  run.Font.Italic = f.Italic;
  run.Font.Underline = f.Underline;
  run.Font.StrikeOut = f.StrikeOut;
  run.Font.Face = f.Face;
  // Text stays upright under the page mapping; only escapement and a rotating world
  // transform turn it.
  run.AngleDegrees = f.Escapement / 10.0 + std::atan2(-dc_.World.M12, dc_.World.M11) * 180 / std::numbers::pi;
  run.Align = dc_.TextAlign & ~kTaUpdateCp;
  run.Color = dc_.TextColor;
  run.Background = dc_.Background;
  for (double dx : t.Dx) run.Advances.push_back(dx * sx);
  if (t.HasRect && (t.Options & kEtoOpaque)) run.Opaque = RectShape(t.Rect, AddRectangle, false);
  if (t.HasRect && (t.Options & kEtoClipped)) run.Clip = RectShape(t.Rect, AddRectangle, false);
  const double advance = canvas_.DrawText(run);
  if (updateCp && sx > 0) dc_.Current.X += advance / sx;
}

void TPlayer::FillWithRop(const TPath& shape, std::uint32_t rop) {
  const TBrushSpec black{TBrushKind::Solid, 0, 0, {}}, white{TBrushKind::Solid, 0xFFFFFF, 0, {}};
  // These raster ops never read the source: 0x00 and 0xFF fill black and white, 0x55 inverts the
  // destination, 0xAA changes nothing, 0x5A XORs the brush, and any other index fills with the
  // brush as a plain copy.
  switch (RopIndex(rop)) {
    case 0x00: return canvas_.FillPath(shape, black, dc_.Background, false, kRop2CopyPen);
    case 0xFF: return canvas_.FillPath(shape, white, dc_.Background, false, kRop2CopyPen);
    case 0x55: return canvas_.FillPath(shape, white, dc_.Background, false, kRop2Not);
    case 0xAA: return;
    default: break;
  }
  if (dc_.Brush.Kind == TBrushKind::Null) return;
  const int rop2 = RopIndex(rop) == 0x5A ? kRop2XorPen : kRop2CopyPen;
  canvas_.FillPath(shape, BrushSpec(dc_.Brush), dc_.Background, false, rop2);
}

void TPlayer::Blit(const TBlitArgs& b) {
  const TMatrix m = ToTarget();
  // Dest keeps width and height in Right and Bottom. Negative sizes stay negative and give a
  // mirrored scale below, and a zero size draws nothing.
  const double destW = b.Dest.Right, destH = b.Dest.Bottom;
  if (!Usable(m) || destW == 0 || destH == 0) return;
  const TRectF dest{b.Dest.Left, b.Dest.Top, b.Dest.Left + destW, b.Dest.Top + destH};
  // With no image, or with a raster op that ignores the source, the destination box is filled with
  // the brush.
  if (!b.Image || !UsesSource(b.Rop)) return FillWithRop(RectShape(dest, AddRectangle, false), b.Rop);
  const TImageView view = b.Image->View();
  if (b.SrcW <= 0 || b.SrcH <= 0) return;
  // Bottom-up bitmaps count the source y from the bottom: height 100, SrcY 10 and SrcH 20 give row
  // 70.
  const double srcY = b.SourceYFromBottom && b.Image->BottomUp ? view.Height - b.SrcY - b.SrcH : b.SrcY;
  TImageDraw draw;
  draw.Image = view;
  // The source box is clipped to the image, while the scale and offset below use the unclipped
  // box, so the visible part keeps its place. For example, SrcW 10 into a 20-unit destination
  // gives kx 2.
  draw.SrcX = std::clamp(b.SrcX, 0.0, double(view.Width));
  draw.SrcY = std::clamp(srcY, 0.0, double(view.Height));
  draw.SrcW = std::clamp(b.SrcX + b.SrcW, 0.0, double(view.Width)) - draw.SrcX;
  draw.SrcH = std::clamp(srcY + b.SrcH, 0.0, double(view.Height)) - draw.SrcY;
  if (draw.SrcW <= 0 || draw.SrcH <= 0) return;
  const double kx = destW / b.SrcW, ky = destH / b.SrcH;
  draw.ToTarget = Then({kx, 0, 0, ky, dest.Left - b.SrcX * kx, dest.Top - srcY * ky}, m);
  draw.Rop = b.Rop;
  draw.Opacity = b.Opacity;
  if (Usable(draw.ToTarget)) canvas_.DrawImage(draw);
}

void TPlayer::BeginPath() {
  path_ = {};
  inBracket_ = true;
  figureOpen_ = false;
}

void TPlayer::AbortPath() {
  path_ = {};
  inBracket_ = false;
}

void TPlayer::CloseFigure() {
  if (inBracket_ && figureOpen_) path_.Close();
  figureOpen_ = false;
}

void TPlayer::DrawPath(bool fill, bool stroke) {
  inBracket_ = false;
  if (fill) Fill(path_);
  if (stroke) Stroke(path_);
  path_ = {};
}

void TPlayer::SelectClipPath(TClipMode mode) {
  inBracket_ = false;
  canvas_.CombineClip(path_, mode);
  path_ = {};
}

void TPlayer::IntersectClipRect(const TRectF& r) { canvas_.CombineClip(RectShape(r, AddRectangle, false), TClipMode::And); }
void TPlayer::ExcludeClipRect(const TRectF& r) { canvas_.CombineClip(RectShape(r, AddRectangle, false), TClipMode::Diff); }

void TPlayer::SelectClipRects(std::span<const TRectF> rects, TClipMode mode, bool referenceUnits) {
  if (rects.empty() && mode == TClipMode::Copy) return canvas_.ResetClip();
  canvas_.CombineClip(RectsInTarget(rects, referenceUnits), mode);
}

// An offset is a vector, so only the linear part of the matrix applies: a 2x scale with any
// translation turns (3,4) into (6,8).
void TPlayer::OffsetClip(double dx, double dy) {
  const TMatrix m = ToTarget();
  if (Usable(m)) canvas_.OffsetClip(m.M11 * dx + m.M21 * dy, m.M12 * dx + m.M22 * dy);
}

}  // namespace pictavo::metafile
