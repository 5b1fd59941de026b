/*
 * Holds the centred two-dimensional spectra of an image in an N x N square, one spectrum per
 * colour channel or a single gray one. Each row of a spectrum stores N real values followed by N
 * imaginary values. BuildSpectrum sizes the square and loads each channel normalised and
 * sign-alternated. It then runs the forward transform with tables shared through tables_.
 * ClearRect edits the spectra in place, and SpectrumPicture and the inverse paths turn them back
 * into bytes, stretching each channel by its minimum and maximum found in a parallel scan.
 * Progress over all channels is reported as one running percentage.
 */
#include "processing/effects/fourier_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imageio/float_convert.h"
#include "imageio/parallel.h"

namespace pictavo {

namespace {

std::int32_t PowerOfTwoAtLeast(std::int32_t side) {
  std::int32_t n = 1;
  while (n < side && n <= kMaxFourierSize) n *= 2;
  return n;
}

// Row y starts y * 2n floats in; its real value x is at [x] and its imaginary value at [n + x].
float* RowRe(TSpectrum& s, std::int32_t n, std::int32_t y) { return s.data() + std::size_t(y) * 2 * n; }
const float* RowRe(const TSpectrum& s, std::int32_t n, std::int32_t y) { return s.data() + std::size_t(y) * 2 * n; }

// Byte offset of each spectrum's channel in a B,G,R pixel, in Spectra() order.
constexpr int kColorChannels[3] = {2, 1, 0};

// Smallest and largest of f(re, im) over the square.
template <typename F>
std::pair<double, double> Range(const TSpectrum& s, std::int32_t n, F f) {
  // Each band of rows finds its own extremes; the smallest and largest of those do not
  // depend on how the rows were split.
  const std::int64_t bands = ChunkCount(n, MinRowsPerThread(n));
  // Each band starts at +infinity and -infinity, so a band with no rows leaves the combined result
  // unchanged.
  std::vector<std::pair<double, double>> extremes(std::size_t(bands),
                                                  {std::numeric_limits<double>::infinity(),
                                                   -std::numeric_limits<double>::infinity()});
  ParallelRange(0, bands, [&](std::int64_t firstBand, std::int64_t lastBand) {
    for (std::int64_t b = firstBand; b < lastBand; ++b) {
      auto& [lo, hi] = extremes[std::size_t(b)];
      for (std::int64_t y = ChunkStart(0, n, b, bands); y < ChunkStart(0, n, b + 1, bands); ++y) {
        const float* re = RowRe(s, n, std::int32_t(y));
        for (std::int32_t x = 0; x < n; ++x) {
          const double v = f(re[x], re[n + x]);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
    }
  });
  std::pair<double, double> all = extremes.front();
  for (const auto& [lo, hi] : extremes) all = {std::min(all.first, lo), std::max(all.second, hi)};
  return all;
}

double LogMagnitude(float re, float im) {
  const double m = std::sqrt(double(re) * re + double(im) * im);
  // This is half the natural log of the magnitude; for re 3 and im 4 the magnitude is 5, giving
  // about 0.80. A zero magnitude gives 0 instead of minus infinity.
  return m > 0 ? std::log(std::sqrt(m)) : 0.0;
}

// Writes one channel (or all three in gray mode) of `out` from the spectrum values that
// `at(x, y)` gives, stretched from lo..lo + 255 / f.
template <typename F>
void WriteChannel(TBitmap& out, std::uint8_t mode, int channelIndex, double lo, double f, F at) {
  ParallelRange(0, out.Height(), [&](std::int64_t first, std::int64_t last) {
    for (std::int32_t y = std::int32_t(first); y < last; ++y) {
      std::uint8_t* p = out.RowStart(y);
      for (std::int32_t x = 0; x < out.Width(); ++x, p += 3) {
        // When f is 0, the case of a flat channel, every byte becomes 0.
        const std::uint8_t v = ClampByte(TruncTo<std::int64_t>((at(x, y) - lo) * f));
        if (mode == fmGray) p[0] = p[1] = p[2] = v;
        else p[kColorChannels[channelIndex]] = v;
      }
    }
  }, MinRowsPerThread(out.Width()));
}

}  // namespace

std::vector<const TSpectrum*> TFourierImage::Spectra() const {
  // With Size 0, meaning nothing was built or the build was rejected, the picture and inverse
  // loops have nothing to do.
  if (Size == 0) return {};
  if (Mode == fmGray) return {&Gray};
  return {&Red, &Green, &Blue};
}

std::vector<TSpectrum*> TFourierImage::MutableSpectra() {
  if (Size == 0) return {};
  if (Mode == fmGray) return {&Gray};
  return {&Red, &Green, &Blue};
}

void TFourierImage::EnsureTables() {
  // The tables are rebuilt only when the square's size changes.
  if (tables_.Size() != Size) tables_.Build(Size);
}

void TFourierImage::Transform(TSpectrum& spectrum, float direction, std::int32_t k, std::int32_t s) const {
  std::function<void(std::int32_t)> columnDone;
  if (OnProgress.Handler)
    columnDone = [&](std::int32_t j) {
      // Counts whole channels before the current one plus columns done. For channel 1 of 3 at Size
      // 1024 with column 512 done, this reports 100 * 1536 / 3072 = 50.
      OnProgress.Report(int(100 * (std::int64_t(j) + std::int64_t(k) * Size) / (std::int64_t(s) * Size)));
    };
  tables_.Transform2D(spectrum, direction, columnDone);
}

template <typename TChannel>
void TFourierImage::LoadChannel(TSpectrum& spectrum, const TBitmap& bmp, TChannel channel) const {
  const std::int32_t n = Size;
  // Zero-filling first leaves the padding around the image at 0 in both the real and imaginary
  // parts.
  spectrum.assign(std::size_t(n) * 2 * n, 0.0f);
  float maximum = 0;
  for (std::int32_t y = 0; y < SourceHeight; ++y) {
    const std::uint8_t* p = bmp.RowStart(y);
    float* re = RowRe(spectrum, n, y + OffsetY) + OffsetX;
    for (std::int32_t x = 0; x < SourceWidth; ++x, p += 3) {
      re[x] = float(channel(p));
      maximum = std::max(maximum, re[x]);
    }
  }
  // The divisor is at least 1, so an all-black channel never divides by zero. A channel peaking at
  // 255 is scaled to 0..1.
  const float divisor = Normalize ? std::max(maximum, 1.0f) : 1.0f;
  // The sign alternation moves the zero frequency to the centre of the square.
  for (std::int32_t y = 0; y < n; ++y) {
    float* re = RowRe(spectrum, n, y);
    for (std::int32_t x = 0; x < n; ++x) re[x] = ((x + y) & 1 ? -re[x] : re[x]) / divisor;
  }
}

bool TFourierImage::BuildSpectrum(const TBitmap& source, std::uint8_t mode) {
  // Any mode other than fmGray is treated as colour.
  Mode = mode == fmGray ? fmGray : fmColor;
  Red.clear(), Green.clear(), Blue.clear(), Gray.clear();
  SourceWidth = source.Width();
  SourceHeight = source.Height();
  Size = PowerOfTwoAtLeast(std::max(SourceWidth, SourceHeight));
  if (Size > kMaxFourierSize) {
    // All sizes and offsets are cleared so that Spectra() returns none.
    Size = SourceWidth = SourceHeight = OffsetX = OffsetY = 0;
    return false;
  }
  // A 600 x 400 image gets Size 1024, OffsetX 212 and OffsetY 312.
  OffsetX = (Size - SourceWidth) / 2;
  OffsetY = (Size - SourceHeight) / 2;
  TBitmap converted;
  if (source.PixelFormat() != pxRgb24) {
    // The source is converted in a copy and never modified itself.
    converted = source;
    converted.SetPixelFormat(pxRgb24);
  }
  const TBitmap& bmp = source.PixelFormat() == pxRgb24 ? source : converted;
  EnsureTables();
  // Normalize is true only while the channels load, and is cleared again below.
  Normalize = true;
  if (Mode == fmGray) {
    // GrayValue takes red, green and blue, which are bytes 2, 1 and 0.
    LoadChannel(Gray, bmp, [](const std::uint8_t* p) { return GrayValue(p[2], p[1], p[0]); });
    Transform(Gray, kForward, 0, 1);
  } else {
    TSpectrum* spectra[3] = {&Red, &Green, &Blue};
    for (int k = 0; k < 3; ++k) {
      const int c = kColorChannels[k];
      LoadChannel(*spectra[k], bmp, [c](const std::uint8_t* p) { return p[c]; });
      Transform(*spectra[k], kForward, k, 3);
    }
  }
  Normalize = false;
  return true;
}

void TFourierImage::SpectrumPicture(TBitmap& out) const {
  out = TBitmap(0, 0, pxRgb24);
  out.SetSize(Size, Size);
  const std::vector<const TSpectrum*> spectra = Spectra();
  for (std::size_t k = 0; k < spectra.size(); ++k) {
    const TSpectrum& s = *spectra[k];
    auto [lo, hi] = Range(s, Size, LogMagnitude);
    // A minimum within 1e-5 of zero is snapped to 0.
    if (std::abs(lo) < 1e-5) lo = 0;
    const double f = hi == lo ? 0.0 : 255 / (hi - lo);
    WriteChannel(out, Mode, int(k), lo, f, [&](std::int32_t x, std::int32_t y) {
      const float* re = RowRe(s, Size, y);
      return LogMagnitude(re[x], re[Size + x]);
    });
  }
}

void TFourierImage::WriteInverse(TSpectrum& work, std::int32_t k, std::int32_t s, TBitmap& out) const {
  Transform(work, kInverse, k, s);
  // The absolute value also undoes the sign alternation the spectrum was built with.
  auto [lo, hi] = Range(work, Size, [](float re, float) { return std::abs(double(re)); });
  // The stretch uses the extremes of the whole square, padding included, but only the image window
  // is written.
  const double f = hi == lo ? 0.0 : 255 / (hi - lo);
  WriteChannel(out, Mode, int(k), lo, f, [&](std::int32_t x, std::int32_t y) {
    return std::abs(double(RowRe(work, Size, y + OffsetY)[x + OffsetX]));
  });
}

void TFourierImage::InverseToBitmap(TBitmap& out) const& {
  out = TBitmap(0, 0, pxRgb24);
  out.SetSize(SourceWidth, SourceHeight);
  const std::vector<const TSpectrum*> spectra = Spectra();
  TSpectrum work;
  for (std::size_t k = 0; k < spectra.size(); ++k) {
    // Each channel is copied into work, so the stored spectra survive and the const version can be
    // called again.
    work = *spectra[k];
    WriteInverse(work, std::int32_t(k), std::int32_t(spectra.size()), out);
  }
}

void TFourierImage::InverseToBitmap(TBitmap& out) && {
  out = TBitmap(0, 0, pxRgb24);
  out.SetSize(SourceWidth, SourceHeight);
  const std::vector<TSpectrum*> spectra = MutableSpectra();
  for (std::size_t k = 0; k < spectra.size(); ++k)
    WriteInverse(*spectra[k], std::int32_t(k), std::int32_t(spectra.size()), out);
}

void TFourierImage::ClearRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (Size == 0) return;
  // Selections may reach past the square or be drawn from any corner.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Clamping after the swaps turns left 900 and right -5 into the columns 0 to Size-1.
  if (right < 0 || bottom < 0 || left >= Size || top >= Size) return;
  const std::int32_t x0 = std::max(left, 0), x1 = std::min(right, Size - 1);
  const std::int32_t y0 = std::max(top, 0), y1 = std::min(bottom, Size - 1);
  for (TSpectrum* s : MutableSpectra())
    for (std::int32_t y = y0; y <= y1; ++y) {
      float* re = RowRe(*s, Size, y);
      std::fill(re + x0, re + x1 + 1, 0.0f);
      // The real and imaginary parts are both zeroed.
      std::fill(re + Size + x0, re + Size + x1 + 1, 0.0f);
    }
}

void TFourierImage::CopyFrom(const TFourierImage& other) {
  Size = other.Size;
  Mode = other.Mode;
  Red = other.Red, Green = other.Green, Blue = other.Blue, Gray = other.Gray;
  SourceWidth = other.SourceWidth, SourceHeight = other.SourceHeight;
  OffsetX = other.OffsetX, OffsetY = other.OffsetY;
  // Normalize and OnProgress are not copied, and the tables are rebuilt for the new size rather
  // than copied.
  if (Size > 0) EnsureTables();
}

}  // namespace pictavo
