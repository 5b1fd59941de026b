/*
 * Wave moves each pixel of an RGB24 bitmap along rings around the centre. The pixel's distance
 * from the centre, with the shorter axis scaled up to the longer, feeds a sine that sets where its
 * source lies, and that point is sampled bilinearly from an unchanged copy. Rows go to the
 * threads.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "imageio/parallel.h"
#include "processing/effects/distortions.h"

namespace pictavo {

namespace {

// The source image seen with rows counted from the bottom, as the wave's geometry is;
// pixels outside read as black.
class TBottomUpSource {
 public:
  explicit TBottomUpSource(const TBitmap& bmp) : bmp_(bmp) {}
  const std::uint8_t* Pixel(std::int32_t x, std::int32_t r) const {
    static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
    if (x < 0 || r < 0 || x >= bmp_.Width() || r >= bmp_.Height()) return kBlack;
    return bmp_.RowStart(bmp_.Height() - 1 - r) + 3 * std::size_t(x);
  }
 private:
  const TBitmap& bmp_;
};

// Bilinear sample at (X, Y); the cell is limited to the image, and the fraction comes from
// the unlimited point, as the effect has always done.
void Sample(const TBottomUpSource& src, std::int32_t w, std::int32_t h, double X, double Y, std::uint8_t* out) {
  // The cell stays within 0..w-2 so both of its columns exist; a one-pixel side makes the second
  // column read black.
  const std::int32_t i = std::max(0, std::min(TruncClamped(X, -2, w), w - 2));
  const std::int32_t j = std::max(0, std::min(TruncClamped(Y, -2, h), h - 2));
  double fx = X - std::trunc(X), fy = Y - std::trunc(Y);
  // A negative coordinate's fraction is wrapped into 0..1: X = -0.25 gives fx = 0.75.
  if (fx < 0) fx += 1;
  if (fy < 0) fy += 1;
  const std::uint8_t* c00 = src.Pixel(i, j);
  const std::uint8_t* c10 = src.Pixel(i + 1, j);
  const std::uint8_t* c01 = src.Pixel(i, j + 1);
  const std::uint8_t* c11 = src.Pixel(i + 1, j + 1);
  for (int c = 0; c < 3; ++c) {
    const double v = (1 - fy) * ((1 - fx) * c00[c] + fx * c10[c]) + fy * ((1 - fx) * c01[c] + fx * c11[c]);
    out[c] = ClampByte(std::int64_t(v));
  }
}

}  // namespace

void Wave(TBitmap& bmp, const TWaveParams& params, const TWorkerProgress& progress) {
  // Zero amplitude means no displacement, and the sine's argument divides by the wavelength.
  if (!IsRgb24(bmp) || params.Amplitude == 0 || params.WaveLength == 0) return;
  const TBitmap copy = bmp;
  const TBottomUpSource src(copy);
  const std::int32_t w = bmp.Width(), h = bmp.Height();
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  // With w = 200 and h = 100, sy = 2, so dy spans the same range as dx and the rings are circles.
  const double sx = h > w ? double(h) / w : 1.0, sy = w > h ? double(w) / h : 1.0;
  const double phase = params.Phase * std::numbers::pi / 180;
  const double amplitude = params.Amplitude;
  ParallelRows(
      0, h,
      [&](std::int64_t first, std::int64_t last, auto done) {
        for (std::int32_t r = std::int32_t(first); r < last; ++r) {
          std::uint8_t* out = bmp.RowStart(h - 1 - r);
          const double dy = (r - cy) * sy;
          for (std::int32_t x = 0; x < w; ++x, out += 3) {
            const double dx = (x - cx) * sx;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The sine's period is 2 * WaveLength in distance: WaveLength = 10 repeats every 20
            // pixels.
            const double wv = std::sin(d / (2.0 * params.WaveLength) * 2 * std::numbers::pi + phase);
            double X, Y;
            if (params.Reflective) {
              // Reflective scales the offset from the centre by |wave| * amplitude, so a zero wave
              // reads the centre; otherwise the wave shifts x and y alike.
              const double s = std::abs(wv) * amplitude;
              X = cx + dx * s / sx;
              Y = cy + dy * s / sy;
            } else {
              const double s = wv * amplitude;
              X = (s + dx) / sx + cx;
              Y = (s + dy) / sy + cy;
            }
            Sample(src, w, h, X, Y, out);
          }
          done(r);
        }
      },
      [&](std::int64_t r) { progress.Report(int(r * 100 / h)); }, MinRowsPerThread(w));
}

}  // namespace pictavo
