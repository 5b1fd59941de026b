#pragma once
// The drawing calls that WMF and EMF records share, on logical coordinates: the player
// maps them to target pixels, keeps the state stack and the path bracket, and hands
// finished shapes to the canvas.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/metafile/dc_state.h"

namespace pictavo::metafile {

// Caps that keep a hostile file from exhausting time or memory.
constexpr int kMaxSaveDepth = 1024;
constexpr std::size_t kMaxPathPoints = 1 << 20;
constexpr std::uint64_t kMaxRecords = 1 << 24;

enum class TPolyKind : std::uint8_t { Polygon, Polyline, Bezier, PolylineTo, BezierTo };
enum class TArcKind : std::uint8_t { Arc, ArcTo, Chord, Pie };

struct TTextArgs {
  TPointF Ref;  // logical
  std::u16string Text;
  std::uint32_t Options = 0;  // ETO_OPAQUE 2, ETO_CLIPPED 4
  bool HasRect = false;
  TRectF Rect;                 // logical
  std::vector<double> Dx;      // logical, per character, or empty
};

struct TBlitArgs {
  TRectF Dest;                          // logical: left, top, and width/height in Right/Bottom
  double SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
  std::uint32_t Rop = 0xCC0020;
  const TDecodedImage* Image = nullptr;  // none for pattern-only operations
  bool SourceYFromBottom = false;
  double Opacity = 1;
};

class TPlayer {
 public:
  // `refToTarget` maps reference-device pixels to the target; `devicePerMm` the reference
  // device's resolution.
  TPlayer(TCanvas& canvas, const TMatrix& refToTarget, double devicePerMmX, double devicePerMmY);

  TDcState& Dc() { return dc_; }
  TMatrix ToTarget() const;
  const TMatrix& RefToTarget() const { return refToTarget_; }

  void SaveDc();
  void RestoreDc(std::int32_t which);

  void MoveTo(TPointF p);
  void LineTo(TPointF p);
  void Rectangle(const TRectF& r);
  void Ellipse(const TRectF& r);
  void RoundRect(const TRectF& r, double cornerW, double cornerH);
  void Arc(TArcKind kind, const TRectF& r, TPointF start, TPointF end);
  void AngleArc(TPointF centre, double radius, double startDeg, double sweepDeg);
  void Poly(std::span<const TPointF> points, TPolyKind kind);
  void PolyPoly(std::span<const TPointF> points, std::span<const std::uint32_t> counts, bool closed);
  void SetPixel(TPointF p, TColorRef color);
  // Region rectangles, in logical units or (EMF clip regions) reference-device pixels.
  void FillRects(std::span<const TRectF> rects, const TLogBrush& brush, bool referenceUnits);

  void Text(const TTextArgs& text);
  void Blit(const TBlitArgs& blit);

  void BeginPath();
  void EndPath() { inBracket_ = false; }
  void AbortPath();
  void CloseFigure();
  void DrawPath(bool fill, bool stroke);
  void SelectClipPath(TClipMode mode);

  void IntersectClipRect(const TRectF& r);
  void ExcludeClipRect(const TRectF& r);
  // No rectangles with Copy removes the clip.
  void SelectClipRects(std::span<const TRectF> rects, TClipMode mode, bool referenceUnits);
  void OffsetClip(double dx, double dy);

 private:
  // The target-pixel outline of a rectangle.
  // `exclusive` drops the last pixel column and row, as GDI's filled figures do.
  TPath RectShape(const TRectF& r, void (*add)(TPath&, const TRectF&), bool exclusive) const;
  TPath RectsInTarget(std::span<const TRectF> rects, bool referenceUnits) const;
  void Figure(TPath path, bool closed);
  // Lines and arcs that start at the current position join the open figure of a path.
  void ContinueFigure(const TPath& path);
  bool JoinsFigure() const { return inBracket_ && figureOpen_; }
  void Fill(const TPath& path);
  void Stroke(const TPath& path);
  void AddToBracket(const TPath& path);
  TPenSpec PenInTarget() const;
  TBrushSpec BrushSpec(const TLogBrush& brush) const;
  void FillWithRop(const TPath& shape, std::uint32_t rop);

  TCanvas& canvas_;
  TMatrix refToTarget_;
  double devicePerMmX_, devicePerMmY_;
  TDcState dc_;
  std::vector<TDcState> saved_;
  bool inBracket_ = false;
  TPath path_;
  bool figureOpen_ = false;
};

}  // namespace pictavo::metafile
