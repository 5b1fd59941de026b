#pragma once
// The centred two-dimensional Fourier spectra of one image: built from a bitmap, shown as
// a log-magnitude picture, filtered by clearing rectangles and turned back into an image.
#include <cstdint>

#include "imageio/bitmap.h"
#include "processing/effects/effect_common.h"
#include "processing/effects/fourier_transform.h"

namespace pictavo {

enum TFourierMode : std::uint8_t { fmColor = 1, fmGray = 2 };

// The largest transform side we build: an 8192 x 8192 spectrum takes 512 MiB.
constexpr std::int32_t kMaxFourierSize = 8192;

class TFourierImage {
 public:
  TFourierImage() = default;
  TFourierImage(const TFourierImage& other) { CopyFrom(other); }
  TFourierImage& operator=(const TFourierImage& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  std::int32_t Size = 0;
  std::uint8_t Mode = fmColor;
  TSpectrum Red, Green, Blue, Gray;
  std::int32_t SourceWidth = 0, SourceHeight = 0;
  std::int32_t OffsetX = 0, OffsetY = 0;
  // True while a spectrum is being built: channel values are divided by their maximum.
  bool Normalize = false;
  TWorkerProgress OnProgress;

  // Builds the spectra of a bitmap (1-bit bitmaps are read as black and white) centred
  // in the smallest power-of-two square holding it. Returns false, leaving no spectra,
  // when that square would be wider than kMaxFourierSize.
  bool BuildSpectrum(const TBitmap& bmp, std::uint8_t mode);
  // N x N pxRgb24 log-magnitude picture of the spectra.
  void SpectrumPicture(TBitmap& out) const;
  // SourceWidth x SourceHeight pxRgb24 image of the inverse transform, each channel
  // stretched to 0..255.
  void InverseToBitmap(TBitmap& out) const&;
  // The same for a transform no longer needed: its spectra are transformed in place, so
  // no second spectrum is held, and are left used up.
  void InverseToBitmap(TBitmap& out) &&;
  // Zeroes the frequencies in columns left..right and rows top..bottom, both included,
  // limited to the square.
  void ClearRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void CopyFrom(const TFourierImage& other);

  // The spectra of the mode in channel order red, green, blue (or gray alone).
  std::vector<const TSpectrum*> Spectra() const;
  const TFourierTables& Tables() const { return tables_; }

 private:
  std::vector<TSpectrum*> MutableSpectra();
  void EnsureTables();
  // Runs the two-dimensional transform of spectrum k of s in this call, reporting progress.
  void Transform(TSpectrum& spectrum, float direction, std::int32_t k, std::int32_t s) const;
  template <typename TChannel>
  void LoadChannel(TSpectrum& spectrum, const TBitmap& bmp, TChannel channel) const;
  // Inverse-transforms channel k of s in `work` and writes it into `out`.
  void WriteInverse(TSpectrum& work, std::int32_t k, std::int32_t s, TBitmap& out) const;

  TFourierTables tables_;
};

}  // namespace pictavo
