// Resampling through the processing component: the image and its alpha mask together.
#include "processing/image_proc.h"

namespace pictavo {

void TImageProc::Resample(std::int32_t width, std::int32_t height, TResampleFilter filter) {
  if (!image_) return;
  if (width < 0 && height < 0) {
    // Nothing to scale to, but callers expect the undo copy as for any resample.
    RecordUndoIfAuto();
    return;
  }
  if (!ResampleTargetSize(image_->Width(), image_->Height(), width, height)) return;
  RecordUndoIfAuto();
  TBitmap dest(width, height, image_->PixelFormat());
  if (filter != rfNone && image_->PixelFormat() != pxMono1)
    ResampleFiltered(*image_, dest, filter, Progress());
  else
    StretchPlain(*image_, dest);
  CopyBitmap(dest, *image_);
  if (alpha_) {
    if (alpha_->Full) {
      alpha_->ResetOpaque(width, height);
    } else {
      TImageMask scaled;
      scaled.Allocate(width, height, 8);
      ResampleMask(*alpha_, scaled, rfTriangle);
      alpha_->CopyFrom(scaled);
    }
  }
  RefreshTarget();
}

}  // namespace pictavo
