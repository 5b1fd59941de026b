// The metafile player's record walk without Qt, so the core sanitizer run covers it: a
// canvas that checks what it is handed (finite coordinates, well-formed paths, images
// inside their bytes) stands in for QPainter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imageio/stream.h"
#include "platform/metafile/metafile.h"

namespace {
using namespace pictavo::metafile;

// Aborting rather than returning lets the fuzzer report the bad input as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Each Cubic verb takes three points, Close takes none and every other verb takes one; Move, Line,
// Cubic, Close must carry exactly 5 points.
void CheckPath(const TPath& path) {
  std::size_t points = 0;
  for (TVerb v : path.Verbs) points += v == TVerb::Cubic ? 3 : v == TVerb::Close ? 0 : 1;
  Check(points == path.Points.size());
  for (const TPointF& p : path.Points) Check(std::isfinite(p.X) && std::isfinite(p.Y));
}

// Colour rows hold three bytes per pixel, RowBytes apart, and the alpha plane is packed at one
// byte per pixel; for width 4, height 2 and RowBytes 12, the byte read is index 23.
void CheckImage(const TImageView& v) {
  Check(v.Bits && v.Width > 0 && v.Height > 0 && v.RowBytes >= std::int64_t(v.Width) * 3);
  // Touch the last byte of the last row and of the alpha plane.
  volatile std::uint8_t last = v.Bits[(v.Height - 1) * v.RowBytes + v.Width * 3 - 1];
  if (v.Alpha) last = v.Alpha[std::int64_t(v.Width) * v.Height - 1];
  (void)last;
}

// Draws nothing: each call only checks what the player hands it.
class TCheckingCanvas final : public TCanvas {
 public:
  void FillPath(const TPath& path, const TBrushSpec& brush, const TBackground&, bool, int rop2) override {
    CheckPath(path);
    Check(rop2 >= 1 && rop2 <= 16);
    if (brush.Kind == TBrushKind::Pattern) CheckImage(brush.Pattern);
  }
  void StrokePath(const TPath& path, const TPenSpec& pen, const TBackground&, int rop2) override {
    CheckPath(path);
    Check(std::isfinite(pen.Width) && pen.Width >= 0 && rop2 >= 1 && rop2 <= 16);
  }
  double DrawText(const TTextRun& run) override {
    Check(std::isfinite(run.Origin.X) && std::isfinite(run.Origin.Y) && std::isfinite(run.Font.PixelHeight));
    CheckPath(run.Opaque);
    CheckPath(run.Clip);
    return 0;
  }
  void DrawImage(const TImageDraw& d) override {
    CheckImage(d.Image);
    Check(d.SrcX >= 0 && d.SrcY >= 0 && d.SrcW > 0 && d.SrcH > 0);
    // The 1e-6 slack lets a source rectangle computed in floating point end exactly on the image
    // edge.
    Check(d.SrcX + d.SrcW <= d.Image.Width + 1e-6 && d.SrcY + d.SrcH <= d.Image.Height + 1e-6);
  }
  void CombineClip(const TPath& shape, TClipMode) override { CheckPath(shape); }
  void ResetClip() override {}
  void OffsetClip(double dx, double dy) override { Check(std::isfinite(dx) && std::isfinite(dy)); }
  // depth_ counts open pushes, so a PopClip without a matching PushClip drives it below zero and
  // aborts.
  void PushClip() override { ++depth_; }
  void PopClip() override { Check(--depth_ >= 0); }

 private:
  int depth_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TBytes file(data, size);
  std::int32_t w = 32, h = 32;
  // If measuring throws EStreamError, the 32 by 32 default stays; otherwise each side is capped at
  // 4096.
  try {
    const TMetafileSize natural = MeasureMetafile(file, 96, 96);
    w = std::int32_t(std::min<std::int64_t>(natural.Width, 4096));
    h = std::int32_t(std::min<std::int64_t>(natural.Height, 4096));
  } catch (const pictavo::EStreamError&) {
  }
  TCheckingCanvas canvas;
  PlayMetafile(file, canvas, w, h);
  return 0;
}
