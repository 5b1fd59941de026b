/*
 * Backs the Fourier page. SpectrumThumbnail makes the small image whose spectrum the page shows,
 * and FourierPreview filters a copy of that spectrum. FourierApply checks the size with
 * FourierFits, builds the spectrum of the full image, scales the chosen rectangle from the preview
 * spectrum's side to it, and transforms back in place.
 */
#include "processing/effects_fourier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "processing/effects/effect_common.h"
#include "processing/resample.h"

namespace pictavo {

void SpectrumThumbnail(const TBitmap& source, TBitmap& thumb) {
  thumb = TBitmap();
  if (!IsRgb24(source)) return;
  const std::int64_t w = source.Width(), h = source.Height(), longer = std::max(w, h);
  // Beyond a 128:1 aspect the shorter side would round down to nothing.
  const auto side = [&](std::int64_t s) { return std::int32_t(std::max<std::int64_t>(1, s * kSpectrumThumbnailSide / longer)); };
  // A 1000 x 250 source gives 128 x 32. A 300 x 1 source gives 128 x 1 because of the lower bound
  // of 1.
  thumb.SetSize(side(w), side(h));
  ResampleFiltered(source, thumb, rfTriangle);
}

bool FourierFits(std::int32_t width, std::int32_t height, bool gray) {
  // The transform side is the smallest power of two not below the longer side, so 600 x 400 gives
  // 1024.
  std::int64_t n = 1;
  while (n < std::max(width, height)) n *= 2;
  if (n > kMaxFourierSize) return false;
  // Each spectrum holds N x N complex single-precision values: 8 bytes a frequency.
  const std::int64_t bytes = (gray ? 1 : 3) * n * n * 8;
  return bytes <= kMaxImagePixels * 3;
}

void FourierPreview(const TFourierImage& ft, const TFrequencyRect& clear, TBitmap& spectrumPicture,
                    TBitmap& result) {
  // The clearing works on a copy, so `ft` is left as it was.
  TFourierImage cleared(ft);
  if (clear) cleared.ClearRect(clear->Left, clear->Top, clear->Right, clear->Bottom);
  cleared.SpectrumPicture(spectrumPicture);
  cleared.InverseToBitmap(result);
}

bool FourierApply(TBitmap& source, bool gray, std::int32_t previewSize, const TFrequencyRect& clear,
                  const TWorkerProgress& progress) {
  if (!IsRgb24(source) || !FourierFits(source.Width(), source.Height(), gray)) return false;
  TFourierImage ft;
  ft.OnProgress = progress;
  if (!ft.BuildSpectrum(source, gray ? fmGray : fmColor)) return false;
  if (clear && previewSize > 0) {
    // With a 1024 spectrum and a 128 preview the ratio is 8, so a clear rectangle starting at 10
    // starts at 80.
    const double ratio = double(ft.Size) / previewSize;
    const auto scaled = [ratio](std::int32_t v) { return TruncClamped(v * ratio, INT32_MIN, INT32_MAX); };
    ft.ClearRect(scaled(clear->Left), scaled(clear->Top), scaled(clear->Right), scaled(clear->Bottom));
  }
  std::move(ft).InverseToBitmap(source);
  return true;
}

}  // namespace pictavo
