// The colour operations of the processing component.
#include <algorithm>
#include <vector>

#include "formats/quantize.h"
#include "processing/colour_adjust.h"
#include "processing/image_proc.h"

namespace pictavo {

void TImageProc::ToGrayscale() {
  if (!image_ || image_->PixelFormat() != pxRgb24) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { Grayscale(bmp, r, progress); });
  RefreshTarget();
}

void TImageProc::MakeNegative() {
  if (!image_) return;
  RecordUndoIfAuto();
  const TWorkerProgress progress = Progress();
  ApplyToSelection([&](TBitmap& bmp, const TRect& r) { Negate(bmp, r, progress); });
  RefreshTarget();
}

std::uint32_t TImageProc::CountColors() {
  if (!image_) return 0;
  // A 1-bit image counts as its two possible colours, whatever it shows.
  if (image_->PixelFormat() == pxMono1) return 2;
  TSelectionBounds sel;
  GetSelectionBounds(sel);
  return CountDistinctColors(*image_, sel.Box());
}

void TImageProc::ComputeHistogram(THistogram& histogram) {
  histogram = {};
  if (!image_) return;
  TSelectionBounds sel;
  GetSelectionBounds(sel);
  HistogramOf(*image_, sel.Box(), histogram);
}

void TImageProc::ReduceColors(int count) {
  std::vector<TBgrTriple> palette(std::size_t(std::max(count, 1)));
  ReduceColorsWithPalette(count, palette.data());
}

void TImageProc::ReduceColorsWithPalette(int count, TBgrTriple* palette) {
  if (!image_ || image_->PixelFormat() != pxRgb24) return;
  RecordUndoIfAuto();
  TLocalProgress local;
  local.Link.Handler = OnProgress;
  local.Link.Sender = this;
  if (count > 2) {
    QuantizeInPlace(*image_, count, palette, &local.Link);
  } else {
    DitherToBlackWhite(*image_, &local.Link);
    // Only as many entries as the caller asked for: a count of 1 has room for one.
    const TBgrTriple blackWhite[2] = {{0, 0, 0}, {255, 255, 255}};
    std::copy_n(blackWhite, std::clamp(count, 0, 2), palette);
  }
  RefreshTarget();
}

}  // namespace pictavo
