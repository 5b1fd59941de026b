// The geometric operations of the processing component: undo, the target and
// notification around the bitmap-level routines of geometry.h and raster_ops.h.

#include "imageio/raster_ops.h"
#include "processing/geometry.h"
#include "processing/image_proc.h"

namespace pictavo {

void TImageProc::ResizeCanvas(std::int32_t width, std::int32_t height) {
  if (!image_ || width == 0 || height == 0) return;
  if (!DimensionsAllowed(width, height)) return;
  RecordUndoIfAuto();
  ResizeCanvasBitmap(*image_, width, height, Background());
  RefreshTarget();
}

void TImageProc::Flip(std::uint8_t direction) {
  if (!image_) return;
  RecordUndoIfAuto();
  if (direction == 0)
    FlipHorizontal(*image_);
  else
    FlipVertical(*image_);
  RefreshTarget();
}

void TImageProc::Rotate(bool antialias, double angle) {
  if (!image_ || angle == 0) return;
  if (image_->PixelFormat() != pxRgb24) {
    RotateOneBit(angle);
    return;
  }
  TBitmap out;
  if (!RotateBitmap(*image_, out, angle, antialias, Background(), Progress())) return;
  RecordUndoIfAuto();
  Commit(out);
}

void TImageProc::RotateOneBit(double angle) {
  if (!image_) return;
  // The fill follows the component's own background even with a view attached, so the
  // corners stay black unless that value was set.
  TBitmap out;
  if (!RotateOneBitBitmap(*image_, out, angle, background_ != 0, Progress())) return;
  RecordUndoIfAuto();
  Commit(out);
}

void TImageProc::CropToSelection() {
  if (!image_) return;
  RecordUndoIfAuto();
  TSelectionBounds sel;
  if (GetSelectionBounds(sel) && sel.HasShape()) {
    TBitmap cropped(0, 0, image_->PixelFormat());
    cropped.SetSize(sel.Right - sel.X1, sel.Bottom - sel.Y1);
    cropped.Fill(clWhite);
    MergeThroughMask(*sel.Mask, cropped, *image_, false, true);
    CopyBitmap(cropped, *image_);
  }
  RefreshTarget();
}

}  // namespace pictavo
