/*
 * Implements the canvas with a QPainter that draws straight into the target's bytes as 24-bit BGR,
 * with antialiasing off. Paths arrive in target pixels and pass through ToQt, which drops any path
 * holding a non-finite point and pins coordinates to ±kCoordLimit. Fills and strokes pick a
 * composition mode for the binary raster code. The clip is an optional QRegion, where absent means
 * unclipped; PushClip and PopClip save and restore it, and each change is reapplied to the
 * painter.
 */
#include "platform/metafile/qt/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/metafile/qt/qt_text.h"

namespace pictavo::metafile {

namespace {
// Far outside any target (2800 pixels at most) yet well inside what the rasteriser's
// fixed-point arithmetic holds.
constexpr double kCoordLimit = 1 << 22;

// Our own offscreen application serves a program without a user interface (pictavo-cli),
// whose only output on a failure is one line: Qt's notes about its environment stay out.
void DropNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Warnings, info and debug messages are dropped; critical and fatal ones go to stderr.
  if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", qPrintable(text));
}

// Reuses any existing application, or else builds one on the offscreen platform. argc, argv and
// the application are static because QGuiApplication keeps references to them for its lifetime.
void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  qInstallMessageHandler(DropNotes);
  static int argc = 3;
  static char arg0[] = "pictavo", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

QPainter::CompositionMode Rop2Mode(int rop2) {
  // FillPath and StrokePath skip code 11 and turn 1 and 16 into black and white; 13 and unknown
  // codes paint with source-over.
  switch (rop2) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

QPainter::CompositionMode Rop3Mode(std::uint32_t rop) {
  // Any index not listed, including 0xCC of the default 0xCC0020, draws with source-over.
  switch ((rop >> 16) & 0xFF) {
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x33: return QPainter::RasterOp_NotSource;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

Qt::BrushStyle HatchStyle(int hatch) {
  constexpr Qt::BrushStyle kStyles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                        Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Out-of-range hatch values clamp to the nearest entry, so 9 draws a diagonal cross.
  return kStyles[std::clamp(hatch, 0, 5)];
}

Qt::PenStyle DashStyle(TDash dash) {
  switch (dash) {
    case TDash::Dash: return Qt::DashLine;
    case TDash::Dot: return Qt::DotLine;
    case TDash::DashDot: return Qt::DashDotLine;
    case TDash::DashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
QPointF Clamped(TPointF p) {
  return {std::clamp(p.X, -kCoordLimit, kCoordLimit), std::clamp(p.Y, -kCoordLimit, kCoordLimit)};
}

// Empty when any point is not a number.
QPainterPath ToQt(const TPath& path) {
  QPainterPath out;
  for (const TPointF& p : path.Points)
    if (!Finite(p)) return out;
  // at walks Points in step with Verbs: Move and Line take one point, Cubic takes three and Close
  // takes none.
  std::size_t at = 0;
  for (TVerb verb : path.Verbs) {
    switch (verb) {
      case TVerb::Move: out.moveTo(Clamped(path.Points[at++])); break;
      case TVerb::Line: out.lineTo(Clamped(path.Points[at++])); break;
      case TVerb::Cubic:
        out.cubicTo(Clamped(path.Points[at]), Clamped(path.Points[at + 1]), Clamped(path.Points[at + 2]));
        at += 3;
        break;
      case TVerb::Close: out.closeSubpath(); break;
    }
  }
  return out;
}

QImage ImageOf(const TImageView& v) {
  // Without alpha the QImage wraps the view's bytes without copying, so it is valid only while
  // that buffer lives; FillPath copies it before making a brush.
  const QImage bgr(v.Bits, v.Width, v.Height, qsizetype(v.RowBytes), QImage::Format_BGR888);
  if (!v.Alpha) return bgr;
  // Blended bitmaps hold premultiplied colours; keep them no larger than their alpha.
  QImage out(v.Width, v.Height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < v.Height; ++y) {
    const std::uint8_t* src = v.Bits + y * v.RowBytes;
    const std::uint8_t* alpha = v.Alpha + std::int64_t(y) * v.Width;
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < v.Width; ++x) {
      const int a = alpha[x];
      // Source bytes come in B, G, R order; for example, red 200 with alpha 128 is stored as 128.
      dst[x] = qRgba(std::min<int>(src[3 * x + 2], a), std::min<int>(src[3 * x + 1], a), std::min<int>(src[3 * x], a), a);
    }
  }
  return out;
}

class TQtCanvas final : public TCanvas {
 public:
  explicit TQtCanvas(const TPixelTarget& t)
      : image_(t.Bits, t.Width, t.Height, qsizetype(t.RowBytes), QImage::Format_BGR888), painter_(&image_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }

  void FillPath(const TPath& path, const TBrushSpec& brush, const TBackground& bk, bool winding, int rop2) override {
    QPainterPath qp = ToQt(path);
    if (qp.isEmpty() || rop2 == 11 || brush.Kind == TBrushKind::Null) return;
    qp.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    painter_.setCompositionMode(Rop2Mode(rop2));
    // Codes 1 and 16 ignore the brush and fill solid black or white.
    if (rop2 == 1 || rop2 == 16) return painter_.fillPath(qp, ToQColor(rop2 == 1 ? 0 : 0xFFFFFF));
    if (brush.Kind == TBrushKind::Hatched) {
      // With an opaque background, a hatched brush first fills the background colour so the gaps
      // between hatch lines are covered.
      if (bk.Opaque) painter_.fillPath(qp, ToQColor(bk.Color));
      painter_.fillPath(qp, QBrush(ToQColor(brush.Color), HatchStyle(brush.Hatch)));
    } else if (brush.Kind == TBrushKind::Pattern) {
      painter_.fillPath(qp, QBrush(ImageOf(brush.Pattern).copy()));
    } else {
      painter_.fillPath(qp, ToQColor(brush.Color));
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  void StrokePath(const TPath& path, const TPenSpec& pen, const TBackground& bk, int rop2) override {
    const QPainterPath qp = ToQt(path);
    if (qp.isEmpty() || rop2 == 11 || pen.Dash == TDash::Null) return;
    const TColorRef color = rop2 == 1 ? 0 : rop2 == 16 ? 0xFFFFFF : pen.Color;
    // Pens under one pixel get width 0, which Qt draws as a one-pixel cosmetic line. Cap and join
    // codes 1 and 2 choose square/flat and bevel/miter, and any other code gives round.
    QPen q(ToQColor(color), pen.Width >= 1 ? std::min(pen.Width, kCoordLimit) : 0);
    q.setCapStyle(pen.Cap == 1 ? Qt::SquareCap : pen.Cap == 2 ? Qt::FlatCap : Qt::RoundCap);
    q.setJoinStyle(pen.Join == 1 ? Qt::BevelJoin : pen.Join == 2 ? Qt::MiterJoin : Qt::RoundJoin);
    painter_.setCompositionMode(Rop2Mode(rop2));
    // Dashed pens over an opaque background get a solid pass in the background colour first, so
    // the gaps show that colour.
    if (pen.Dash != TDash::Solid && bk.Opaque) {
      QPen gaps = q;
      gaps.setColor(ToQColor(bk.Color));
      painter_.strokePath(qp, gaps);
    }
    q.setStyle(DashStyle(pen.Dash));
    painter_.strokePath(qp, q);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  double DrawText(const TTextRun& run) override {
    // A non-finite origin or angle draws nothing and returns 0. The opaque box is filled before
    // save(), so only the current clip limits it, while the clip rectangle narrows the clip for
    // this run alone.
    if (!Finite(run.Origin) || !std::isfinite(run.AngleDegrees)) return 0;
    QPainterPath opaque = ToQt(run.Opaque);
    if (!opaque.isEmpty()) painter_.fillPath(opaque, ToQColor(run.Background.Color));
    painter_.save();
    if (!run.Clip.Empty()) painter_.setClipPath(ToQt(run.Clip), Qt::IntersectClip);
    const double advance = DrawTextRun(painter_, run, Clamped(run.Origin));
    painter_.restore();
    return advance;
  }

  void DrawImage(const TImageDraw& d) override {
    const TMatrix& m = d.ToTarget;
    // The matrix maps image pixels to target pixels, so the source box is drawn onto itself under
    // it. A translation beyond kCoordLimit skips the draw.
    if (std::abs(m.Dx) > kCoordLimit || std::abs(m.Dy) > kCoordLimit) return;
    const QImage image = ImageOf(d.Image);
    painter_.save();
    painter_.setTransform(QTransform(m.M11, m.M12, m.M21, m.M22, m.Dx, m.Dy));
    painter_.setCompositionMode(Rop3Mode(d.Rop));
    painter_.setOpacity(std::clamp(d.Opacity, 0.0, 1.0));
    const QRectF src(d.SrcX, d.SrcY, d.SrcW, d.SrcH);
    painter_.drawImage(src, image, src);
    painter_.restore();
  }

  void CombineClip(const TPath& shape, TClipMode mode) override {
    // The path is flattened to a rounded integer polygon with odd-even fill. With no clip yet, the
    // current clip is the whole image, so Diff subtracts from the full target.
    QPainterPath qp = ToQt(shape);
    const QRegion region(qp.toFillPolygon().toPolygon(), Qt::OddEvenFill);
    const QRegion current = clip_.value_or(QRegion(image_.rect()));
    switch (mode) {
      case TClipMode::And: clip_ = current.intersected(region); break;
      case TClipMode::Or: clip_ = current.united(region); break;
      case TClipMode::Xor: clip_ = current.xored(region); break;
      case TClipMode::Diff: clip_ = current.subtracted(region); break;
      case TClipMode::Copy: clip_ = region; break;
    }
    ApplyClip();
  }

  void ResetClip() override {
    clip_.reset();
    ApplyClip();
  }

  void OffsetClip(double dx, double dy) override {
    if (!clip_ || !std::isfinite(dx) || !std::isfinite(dy)) return;
    // Offsets truncate toward zero to whole pixels: 2.7 moves by 2 and -2.7 by -2.
    clip_->translate(int(std::clamp(dx, -kCoordLimit, kCoordLimit)), int(std::clamp(dy, -kCoordLimit, kCoordLimit)));
    ApplyClip();
  }

  // The absent state is saved too, so PopClip can restore the unclipped state; a pop with nothing
  // saved is ignored.
  void PushClip() override { saved_.push_back(clip_); }

  void PopClip() override {
    if (saved_.empty()) return;
    clip_ = saved_.back();
    saved_.pop_back();
    ApplyClip();
  }

 private:
  void ApplyClip() {
    if (clip_) painter_.setClipRegion(*clip_);
    else painter_.setClipping(false);
  }

  QImage image_;
  QPainter painter_;
  std::optional<QRegion> clip_;
  std::vector<std::optional<QRegion>> saved_;
};
}  // namespace

// Red is the low byte, then green, then blue, and higher bits are ignored; 0x0000FF is pure red.
QColor ToQColor(TColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TCanvas* CreateQtCanvas(const TPixelTarget& target) {
  EnsureGuiApplication();
  return new TQtCanvas(target);
}

}  // namespace pictavo::metafile
