/*
 * Implements the colour workers as row kernels. Most build three 256-entry lookup tables or wrap a
 * per-pixel function. ApplyRowKernel runs a kernel in place over the clamped rectangle's rows,
 * spread over threads with per-row progress. The same kernels serve streamed rows, where
 * PixelKernel copies non-RGB rows unchanged and picks the byte order from the row layout. Negate
 * flips bits of 1-bit bitmaps directly. Histogram equalisation writes into a copy, so every
 * neighbourhood is read from the unchanged source.
 */
#include "processing/colour_adjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "imageio/parallel.h"
#include "imageio/raster_ops.h"
#include "processing/colour_spaces.h"
#include "processing/colour_stats.h"

namespace pictavo {

namespace {

using TTable = std::array<std::uint8_t, 256>;

// Callers compute in 64 bits and clamp only here, so a large shift such as 250 + 100000 saturates
// at 255 instead of overflowing.
std::uint8_t Clamp255(std::int64_t v) { return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)); }

// Calls row(y) for every row of the rectangle, rows spread over the threads, with the
// colour workers' progress convention.
template <typename Fn>
void ForEachRow(const TRect& r, const TWorkerProgress& progress, Fn row) {
  // Rows are handed out in runs. done(y) leads to the last lambda, which reports rows relative to
  // the rectangle: row 105 of a rectangle starting at 100 and 20 rows high is reported as 5 of 20.
  ParallelRows(
      r.Top, r.Bottom,
      [&](std::int64_t first, std::int64_t last, auto done) {
        for (std::int32_t y = std::int32_t(first); y < last; ++y) {
          row(y);
          done(y);
        }
      },
      [&](std::int64_t y) { progress.RowDone(y - r.Top, r.Height()); }, MinRowsPerThread(r.Width()));
}

// Runs fn(r, g, b, outR, outG, outB) over `width` pixels whose red byte is at R and blue
// at B; `in` and `out` may be the same row, as every input is read before its output is
// written.
template <int R, int B, typename Fn>
void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, const Fn& fn) {
  // Green is the middle byte in both orders, so only the red and blue positions are template
  // parameters.
  for (std::int32_t x = 0; x < width; ++x, in += 3, out += 3) fn(in[R], in[1], in[B], out[R], out[1], out[B]);
}

// A kernel of a worker that changes colour pixels one by one and leaves 1-bit rows alone.
template <typename Fn>
TRowKernel PixelKernel(Fn fn) {
  return [fn](const std::uint8_t* in, std::uint8_t* out, const TRowLayout& layout) {
    // Non-RGB rows are copied unchanged. memmove rather than memcpy, because in and out may be the
    // same row.
    if (layout.Format != pxRgb24)
      std::memmove(out, in, std::size_t(layout.RowBytes()));
    else if (layout.RgbOrder)
      MapPixels<0, 2>(in, out, layout.Width, fn);
    else
      MapPixels<2, 0>(in, out, layout.Width, fn);
  };
}

// One lookup table per channel, in the bitmap's byte order: blue, green, red.
TRowKernel TableKernel(const TTable (&tables)[3]) {
  // std::to_array copies the three tables into the lambda, so the kernel owns them and outlives
  // the caller's local arrays.
  return PixelKernel([t = std::to_array(tables)](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t& outR,
                                                 std::uint8_t& outG, std::uint8_t& outB) {
    outB = t[0][b];
    outG = t[1][g];
    outR = t[2][r];
  });
}

template <typename Fn>
void BuildTables(TTable (&t)[3], Fn value) {
  // c follows TableKernel's blue, green, red order, so value(0, v) fills the blue table.
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) t[c][std::size_t(v)] = value(c, v);
}

// Index 0 is blue, 1 is green and any other index is red, matching the table order.
std::uint8_t Channel(const TBgrTriple& colour, int c) { return c == 0 ? colour.Blue : c == 1 ? colour.Green : colour.Red; }

// Inverts the bits of pixels [left, right) of a 1-bit row.
void InvertBitRange(std::uint8_t* row, std::int32_t left, std::int32_t right) {
  // Bit 7 of each byte is the leftmost pixel: x = 10 flips mask 0x20 in byte 1.
  for (std::int32_t x = left; x < right; ++x) row[x >> 3] ^= std::uint8_t(0x80 >> (x & 7));
}

}  // namespace

void ApplyRowKernel(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, const TRowKernel& kernel) {
  // A null kernel, which a worker returns when it would change nothing, or a non-RGB bitmap leaves
  // the image untouched.
  if (!kernel || bmp.PixelFormat() != pxRgb24) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  // The kernel sees only the rectangle's slice of each row, described as a pxRgb24 row as wide as
  // the rectangle.
  const TRowLayout layout{r.Width(), 1, pxRgb24, false};
  ForEachRow(r, progress, [&](std::int32_t y) {
    // Input and output are the same pointer. This works because every kernel here reads a pixel's
    // bytes before writing them.
    std::uint8_t* p = bmp.RowStart(y) + 3 * std::size_t(r.Left);
    kernel(p, p, layout);
  });
}

TRowKernel GrayscaleKernel() {
  return PixelKernel([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t& outR, std::uint8_t& outG,
                        std::uint8_t& outB) { outR = outG = outB = GrayValue(r, g, b); });
}

TRowKernel NegateKernel() {
  return [](const std::uint8_t* in, std::uint8_t* out, const TRowLayout& layout) {
    // RGB rows have every byte of the slice inverted, and the early return ends the lambda.
    if (layout.Format == pxRgb24) return InvertBytes(in, out, 3 * std::size_t(layout.Width));
    std::memmove(out, in, std::size_t(layout.RowBytes()));
    // 1-bit rows are copied first and then their first Width bits are flipped in the copy, so
    // padding bits past the width keep their values.
    InvertBitRange(out, 0, layout.Width);
  };
}

TRowKernel ContrastKernel(int contrast, TBgrTriple center) {
  // Negative amounts shrink the factor by a square root: -100 gives 0, collapsing everything to
  // the centre, and -25 gives 0.5. Positive amounts grow it linearly, so 50 gives 6.
  const double k = contrast < 0 ? 1 - std::sqrt(double(-contrast)) / 10 : 1 + double(contrast) / 10;
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    const int m = Channel(center, c);
    // The distance from the centre is scaled and truncated toward zero: with centre 128 and k =
    // 0.5, v = 200 becomes 128 + 36 = 164.
    return Clamp255(m + std::int64_t(std::trunc(double(v - m) * k)));
  });
  return TableKernel(t);
}

TRowKernel AddToChannelsKernel(int red, int green, int blue) {
  // Stored blue first to match the table order.
  const int delta[3] = {blue, green, red};
  TTable t[3];
  // For example, v = 250 with +10 clamps to 255, and v = 5 with -10 clamps to 0.
  BuildTables(t, [&](int c, int v) { return Clamp255(std::int64_t(v) + delta[c]); });
  return TableKernel(t);
}

TRowKernel ShiftHSVKernel(int hue, int saturation, int value) {
  return PixelKernel([=](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t& outR, std::uint8_t& outG,
                         std::uint8_t& outB) {
    THsv hsv = RgbToHsv(r, g, b);
    // Hue is clamped, not wrapped: 350 shifted by 20 stays at 359.
    hsv.H = int(std::clamp<std::int64_t>(std::int64_t(hsv.H) + hue, 0, 359));
    hsv.S = int(std::clamp<std::int64_t>(std::int64_t(hsv.S) + saturation, 0, 99));
    hsv.V = int(std::clamp<std::int64_t>(std::int64_t(hsv.V) + value, 0, 99));
    HsvToRgb(hsv, outR, outG, outB);
  });
}

TRowKernel ShiftHSLKernel(int hue, int saturation, int luminosity) {
  return PixelKernel([=](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t& outR, std::uint8_t& outG,
                         std::uint8_t& outB) {
    THsl hsl = RgbToHsl(r, g, b);
    // All three components are clamped to 0..1. Hue does not wrap around the circle, and a
    // luminosity of 50 adds 0.5.
    hsl.L = std::clamp(hsl.L + luminosity / 100.0, 0.0, 1.0);
    hsl.S = std::clamp(hsl.S + saturation / 100.0, 0.0, 1.0);
    hsl.H = std::clamp(hsl.H + hue / 360.0, 0.0, 1.0);
    HslToRgb(hsl, outR, outG, outB);
  });
}

TRowKernel ThresholdKernel(TBgrTriple low, TBgrTriple high) {
  // Low 0 and high 255 on every channel map each value to itself, so no kernel is made.
  if (low == TBgrTriple{0, 0, 0} && high == TBgrTriple{255, 255, 255}) return {};
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    // With low 50 and high 200, 40 becomes 0, 120 stays 120 and 230 becomes 255.
    if (v <= Channel(low, c)) v = 0;
    if (v > Channel(high, c)) v = 255;
    return std::uint8_t(v);
  });
  return TableKernel(t);
}

TRowKernel StretchLevelsKernel(TBgrTriple low, TBgrTriple high) {
  // A high level of 0 is taken as 1, so the second division below never divides by zero.
  const auto top = [&](int c) { return std::max<int>(Channel(high, c), 1); };
  if (top(0) == low.Blue && top(1) == low.Green && top(2) == low.Red) return {};
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    const int lo = Channel(low, c);
    // A low level of 255 uses span 1 to avoid dividing by zero.
    const double span = lo == 255 ? 1 : 255 - lo;
    // Two stretches run in sequence, each rounded and clamped. With low 50 and high 200, v = 150
    // gives a = round(100 / 205 * 255) = 124, then round(124 / 200 * 255) = 158.
    const std::uint8_t a = Clamp255(std::int64_t(std::nearbyint((v - lo) / span * 255)));
    return Clamp255(std::int64_t(std::nearbyint(a / double(top(c)) * 255)));
  });
  return TableKernel(t);
}

void Grayscale(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress) {
  ApplyRowKernel(bmp, region, progress, GrayscaleKernel());
}

void Negate(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress) {
  // 1-bit bitmaps bypass ApplyRowKernel, which takes only pxRgb24. They are inverted here row by
  // row on one thread, without progress reports.
  if (bmp.PixelFormat() == pxMono1) {
    const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) InvertBitRange(bmp.RowStart(y), r.Left, r.Right);
    return;
  }
  ApplyRowKernel(bmp, region, progress, NegateKernel());
}

void AdjustContrast(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int contrast,
                    TBgrTriple center) {
  ApplyRowKernel(bmp, region, progress, ContrastKernel(contrast, center));
}

void AddToChannels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int red, int green, int blue) {
  ApplyRowKernel(bmp, region, progress, AddToChannelsKernel(red, green, blue));
}

void ShiftHSV(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation, int value) {
  ApplyRowKernel(bmp, region, progress, ShiftHSVKernel(hue, saturation, value));
}

void ShiftHSL(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation,
              int luminosity) {
  ApplyRowKernel(bmp, region, progress, ShiftHSLKernel(hue, saturation, luminosity));
}

void ApplyThreshold(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                    TBgrTriple high) {
  ApplyRowKernel(bmp, region, progress, ThresholdKernel(low, high));
}

void StretchLevels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                   TBgrTriple high) {
  ApplyRowKernel(bmp, region, progress, StretchLevelsKernel(low, high));
}

namespace {

// left[k]..right[k]: the output levels gray level k spreads over.
void EqualizationTables(const TBitmap& bmp, TTable& left, TTable& right) {
  THistogram histogram;
  // The histogram covers the whole image, not just the rectangle, so the mapping does not depend
  // on which region is equalised.
  HistogramOf(bmp, {0, 0, bmp.Width(), bmp.Height()}, histogram);
  // At least 1: below 256 pixels the average would be 0 and the spreading never end.
  const std::int64_t avg = std::max<std::int64_t>(1, std::int64_t(bmp.Width()) * bmp.Height() / 256);
  // s carries the pixels not yet placed in an output level; i is the current output level.
  std::int64_t s = 0, i = 0;
  // Each gray level k starts at output level i and ends once its pixels, added to the carry, have
  // filled whole bins of avg pixels.
  for (int k = 0; k < 256; ++k) {
    left[std::size_t(k)] = Clamp255(i);
    s += histogram[std::size_t(k)].Gray;
    if (s > avg) {
      const std::int64_t steps = (s - 1) / avg;  // the times "s -= avg" runs while s > avg
      // With avg = 100 and s = 30 + 250 = 280, steps is 2, s drops to 80 and i advances by 2.
      s -= steps * avg;
      i += steps;
    }
    // The clamp keeps the running level within a byte if i passes 255.
    right[std::size_t(k)] = Clamp255(i);
  }
}

// Mean of the 3 x 3 neighbourhood, edges repeated.
void NeighbourhoodMean(const TBitmap& bmp, std::int32_t x, std::int32_t y, std::uint8_t* mean) {
  // Sums are kept per byte position, so mean holds blue, green and red in the bitmap's order.
  int sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy) {
    // Coordinates are clamped, which repeats the edge pixels: on row 0 the row above is row 0
    // again.
    const std::uint8_t* row = bmp.RowStart(std::clamp(y + dy, 0, bmp.Height() - 1));
    for (int dx = -1; dx <= 1; ++dx) {
      const std::uint8_t* p = row + 3 * std::size_t(std::clamp(x + dx, 0, bmp.Width() - 1));
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  }
  // Integer division truncates each channel's mean.
  for (int c = 0; c < 3; ++c) mean[c] = std::uint8_t(sum[c] / 9);
}

}  // namespace

void EqualizeHistogram(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress) {
  if (bmp.PixelFormat() != pxRgb24 || bmp.Empty()) return;
  TTable left, right;
  EqualizationTables(bmp, left, right);
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  TBitmap out = bmp;  // every pixel is computed from the unchanged source
  ForEachRow(r, progress, [&](std::int32_t y) {
    const std::uint8_t* s = bmp.RowStart(y);
    std::uint8_t* d = out.RowStart(y);
    for (std::int32_t x = r.Left; x < r.Right; ++x) {
      const std::uint8_t* p = s + 3 * std::size_t(x);
      std::uint8_t* q = d + 3 * std::size_t(x);
      // The pixel's gray level selects its entry in the tables.
      const std::uint8_t g = GrayValue(p[2], p[1], p[0]);
      const TTable* table = &left;
      // A gray level mapped to a single output level uses left. A level spread over several output
      // levels is decided by the gray level j of its 3 x 3 mean: above the span it uses right,
      // inside the span the mean colour is written as it is, and below the span it stays with
      // left.
      if (left[g] != right[g]) {
        std::uint8_t mean[3];
        NeighbourhoodMean(bmp, x, y, mean);
        const std::uint8_t j = GrayValue(mean[2], mean[1], mean[0]);
        if (j > right[g]) {
          table = &right;
        } else if (j >= left[g]) {
          std::memcpy(q, mean, 3);
          continue;
        }
      }
      // The gray-level table is applied to each channel byte on its own.
      for (int c = 0; c < 3; ++c) q[c] = (*table)[p[c]];
    }
  });
  // Only the rectangle's bytes are copied back. Until this loop bmp is unchanged, so every
  // neighbourhood mean above read original pixels.
  for (std::int32_t y = r.Top; y < r.Bottom; ++y)
    std::memcpy(bmp.RowStart(y) + 3 * std::size_t(r.Left), out.RowStart(y) + 3 * std::size_t(r.Left),
                3 * std::size_t(r.Width()));
}

}  // namespace pictavo
