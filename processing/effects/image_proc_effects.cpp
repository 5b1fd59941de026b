// The effects of the processing component.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "processing/effects/convolve.h"
#include "processing/effects/distortions.h"
#include "processing/effects/fourier_image.h"
#include "processing/effects/morph.h"
#include "processing/image_proc.h"

namespace pictavo {

namespace {

// Runs a worker that knows no region on the rectangle alone: on a copy of it unless it
// is the whole bitmap.
template <typename TWorker>
void OnRect(TBitmap& bmp, const TRect& r, TWorker worker) {
  // A region that is the whole bitmap needs no copy, so the worker changes the bitmap in place.
  if (r == WholeImage(bmp)) {
    worker(bmp);
    return;
  }
  // Otherwise the worker sees only the rectangle as its own bitmap, with the rectangle's top-left
  // as origin, and the changed copy is drawn back at the same place.
  TBitmap part;
  CopyRegion(bmp, part, r.Left, r.Top, r.Right, r.Bottom);
  worker(part);
  Blit(part, bmp, r.Left, r.Top);
}

}  // namespace

void TImageProc::ApplyConvolution(const TConvolutionFilter& filter) {
  // Without an image, or with another pixel format, nothing happens and no undo step is recorded;
  // the undo step is taken before the change so it holds the old pixels.
  if (!image_ || !IsRgb24(*image_)) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { Convolve3x3(bmp, filter, r, progress); });
  RefreshTarget();
}

void TImageProc::ApplyBumpMap(const TBumpMapParams& params) {
  if (!image_ || !IsRgb24(*image_)) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) {
    // The light is placed relative to the box; the worker takes image positions.
    TBumpMapParams placed = params;
    // Summing in 64 bits and clamping keeps a light far outside the image from wrapping: LightX =
    // INT32_MAX with r.Left = 10 stays INT32_MAX.
    placed.LightX = std::int32_t(std::clamp<std::int64_t>(std::int64_t(params.LightX) + r.Left, INT32_MIN, INT32_MAX));
    placed.LightY = std::int32_t(std::clamp<std::int64_t>(std::int64_t(params.LightY) + r.Top, INT32_MIN, INT32_MAX));
    BumpMap(bmp, placed, r, progress);
  });
  RefreshTarget();
}

void TImageProc::ApplyLens(const TLensParams& params) {
  if (!image_ || !IsRgb24(*image_)) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  // Lens takes no region, so it runs through OnRect on the selection's rectangle.
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { OnRect(bmp, r, [&](TBitmap& b) { Lens(b, params, progress); }); });
  RefreshTarget();
}

void TImageProc::ApplyWave(const TWaveParams& params) {
  if (!image_ || !IsRgb24(*image_)) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { OnRect(bmp, r, [&](TBitmap& b) { Wave(b, params, progress); }); });
  RefreshTarget();
}

void TImageProc::ApplyMorphFilter(std::int32_t size, std::int32_t kind) {
  if (!image_ || !IsRgb24(*image_)) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { MorphFilter(bmp, size, kind, r, progress); });
  RefreshTarget();
}

// Unlike the filters, these accept any pixel format and record no undo step.
void TImageProc::SpectrumToImage(const TFourierImage& ft) {
  if (!image_) return;
  ft.SpectrumPicture(*image_);
  RefreshTarget();
}

void TImageProc::FrequencyToImage(const TFourierImage& ft) {
  if (!image_) return;
  ft.InverseToBitmap(*image_);
  RefreshTarget();
}

void TImageProc::FrequencyToImage(TFourierImage&& ft) {
  if (!image_) return;
  // The rvalue overload hands ft on as an rvalue to InverseToBitmap.
  std::move(ft).InverseToBitmap(*image_);
  RefreshTarget();
}

}  // namespace pictavo
