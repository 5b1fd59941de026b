#pragma once
// The effects dialog's Fourier page without its widgets: the small spectrum that the
// page shows and filters, the preview it gives, and the full-size filtering on OK.
#include <cstdint>
#include <optional>

#include "imageio/bitmap.h"
#include "processing/effects/fourier_image.h"
#include "processing/region.h"

namespace pictavo {

// The longer side of the thumbnail whose spectrum the page shows.
constexpr std::int32_t kSpectrumThumbnailSide = 128;

// `thumb` becomes `source` scaled so that its longer side is 128 pixels (the shorter side
// scaled alike, at least 1), averaged.
void SpectrumThumbnail(const TBitmap& source, TBitmap& thumb);

// Whether the spectra of a width x height image fit the memory the image core allows a
// raster (and the largest transform side).
bool FourierFits(std::int32_t width, std::int32_t height, bool gray);

// Frequencies to remove, in the coordinates of a spectrum picture; both ends included.
using TFrequencyRect = std::optional<TRect>;

// The picture of `ft` with `clear` removed, and the image it transforms back to; `ft`
// itself is left as it was.
void FourierPreview(const TFourierImage& ft, const TFrequencyRect& clear, TBitmap& spectrumPicture,
                    TBitmap& result);

// Filters `source` at full size: its own spectrum, with `clear` (given on a spectrum of
// side `previewSize`) scaled to it, transformed back in place. False, leaving `source`
// unchanged, when its spectra would not fit.
bool FourierApply(TBitmap& source, bool gray, std::int32_t previewSize, const TFrequencyRect& clear,
                  const TWorkerProgress& progress = {});

}  // namespace pictavo
