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

std::uint8_t Clamp255(std::int64_t v) { return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)); }

// Calls row(y) for every row of the rectangle, rows spread over the threads, with the
// colour workers' progress convention.
template <typename Fn>
void ForEachRow(const TRect& r, const TWorkerProgress& progress, Fn row) {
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

// Calls fn(pixel) for every pixel of the rectangle of a pxRgb24 bitmap, pixel[0] blue.
template <typename Fn>
void ForEachPixel(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, Fn fn) {
  if (bmp.PixelFormat() != pxRgb24) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  ForEachRow(r, progress, [&](std::int32_t y) {
    std::uint8_t* p = bmp.RowStart(y) + 3 * std::size_t(r.Left);
    for (std::int32_t x = r.Left; x < r.Right; ++x, p += 3) fn(p);
  });
}

// One lookup table per channel, in the bitmap's byte order: blue, green, red.
void ApplyTables(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, const TTable (&t)[3]) {
  ForEachPixel(bmp, region, progress, [&](std::uint8_t* p) {
    p[0] = t[0][p[0]];
    p[1] = t[1][p[1]];
    p[2] = t[2][p[2]];
  });
}

template <typename Fn>
void BuildTables(TTable (&t)[3], Fn value) {
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) t[c][std::size_t(v)] = value(c, v);
}

std::uint8_t Channel(const TBgrTriple& colour, int c) { return c == 0 ? colour.Blue : c == 1 ? colour.Green : colour.Red; }

void InvertMonoColumns(TBitmap& bmp, const TRect& r) {
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    std::uint8_t* row = bmp.RowStart(y);
    for (std::int32_t x = r.Left; x < r.Right; ++x) row[x >> 3] ^= std::uint8_t(0x80 >> (x & 7));
  }
}

}  // namespace

void Grayscale(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress) {
  ForEachPixel(bmp, region, progress, [](std::uint8_t* p) { p[0] = p[1] = p[2] = GrayValue(p[2], p[1], p[0]); });
}

void Negate(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress) {
  if (bmp.PixelFormat() == pxMono1) {
    InvertMonoColumns(bmp, ClampRect(region, bmp.Width(), bmp.Height()));
    return;
  }
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  ForEachRow(r, progress, [&](std::int32_t y) {
    std::uint8_t* p = bmp.RowStart(y) + 3 * std::size_t(r.Left);
    InvertBytes(p, p, 3 * std::size_t(r.Width()));
  });
}

void AdjustContrast(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int contrast,
                    TBgrTriple center) {
  const double k = contrast < 0 ? 1 - std::sqrt(double(-contrast)) / 10 : 1 + double(contrast) / 10;
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    const int m = Channel(center, c);
    return Clamp255(m + std::int64_t(std::trunc(double(v - m) * k)));
  });
  ApplyTables(bmp, region, progress, t);
}

void AddToChannels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int red, int green, int blue) {
  const int delta[3] = {blue, green, red};
  TTable t[3];
  BuildTables(t, [&](int c, int v) { return Clamp255(std::int64_t(v) + delta[c]); });
  ApplyTables(bmp, region, progress, t);
}

void ShiftHSV(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation, int value) {
  ForEachPixel(bmp, region, progress, [&](std::uint8_t* p) {
    THsv hsv = RgbToHsv(p[2], p[1], p[0]);
    hsv.H = int(std::clamp<std::int64_t>(std::int64_t(hsv.H) + hue, 0, 359));
    hsv.S = int(std::clamp<std::int64_t>(std::int64_t(hsv.S) + saturation, 0, 99));
    hsv.V = int(std::clamp<std::int64_t>(std::int64_t(hsv.V) + value, 0, 99));
    HsvToRgb(hsv, p[2], p[1], p[0]);
  });
}

void ShiftHSL(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation,
              int luminosity) {
  ForEachPixel(bmp, region, progress, [&](std::uint8_t* p) {
    THsl hsl = RgbToHsl(p[2], p[1], p[0]);
    hsl.L = std::clamp(hsl.L + luminosity / 100.0, 0.0, 1.0);
    hsl.S = std::clamp(hsl.S + saturation / 100.0, 0.0, 1.0);
    hsl.H = std::clamp(hsl.H + hue / 360.0, 0.0, 1.0);
    HslToRgb(hsl, p[2], p[1], p[0]);
  });
}

void ApplyThreshold(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                    TBgrTriple high) {
  if (low == TBgrTriple{0, 0, 0} && high == TBgrTriple{255, 255, 255}) return;
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    if (v <= Channel(low, c)) v = 0;
    if (v > Channel(high, c)) v = 255;
    return std::uint8_t(v);
  });
  ApplyTables(bmp, region, progress, t);
}

void StretchLevels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                   TBgrTriple high) {
  const auto top = [&](int c) { return std::max<int>(Channel(high, c), 1); };
  if (top(0) == low.Blue && top(1) == low.Green && top(2) == low.Red) return;
  TTable t[3];
  BuildTables(t, [&](int c, int v) {
    const int lo = Channel(low, c);
    const double span = lo == 255 ? 1 : 255 - lo;
    const std::uint8_t a = Clamp255(std::int64_t(std::nearbyint((v - lo) / span * 255)));
    return Clamp255(std::int64_t(std::nearbyint(a / double(top(c)) * 255)));
  });
  ApplyTables(bmp, region, progress, t);
}

namespace {

// left[k]..right[k]: the output levels gray level k spreads over.
void EqualizationTables(const TBitmap& bmp, TTable& left, TTable& right) {
  THistogram histogram;
  HistogramOf(bmp, {0, 0, bmp.Width(), bmp.Height()}, histogram);
  // At least 1: below 256 pixels the average would be 0 and the spreading never end.
  const std::int64_t avg = std::max<std::int64_t>(1, std::int64_t(bmp.Width()) * bmp.Height() / 256);
  std::int64_t s = 0, i = 0;
  for (int k = 0; k < 256; ++k) {
    left[std::size_t(k)] = Clamp255(i);
    s += histogram[std::size_t(k)].Gray;
    if (s > avg) {
      const std::int64_t steps = (s - 1) / avg;  // the times "s -= avg" runs while s > avg
      s -= steps * avg;
      i += steps;
    }
    right[std::size_t(k)] = Clamp255(i);
  }
}

// Mean of the 3 x 3 neighbourhood, edges repeated.
void NeighbourhoodMean(const TBitmap& bmp, std::int32_t x, std::int32_t y, std::uint8_t* mean) {
  int sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy) {
    const std::uint8_t* row = bmp.RowStart(std::clamp(y + dy, 0, bmp.Height() - 1));
    for (int dx = -1; dx <= 1; ++dx) {
      const std::uint8_t* p = row + 3 * std::size_t(std::clamp(x + dx, 0, bmp.Width() - 1));
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  }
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
      const std::uint8_t g = GrayValue(p[2], p[1], p[0]);
      const TTable* table = &left;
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
      for (int c = 0; c < 3; ++c) q[c] = (*table)[p[c]];
    }
  });
  for (std::int32_t y = r.Top; y < r.Bottom; ++y)
    std::memcpy(bmp.RowStart(y) + 3 * std::size_t(r.Left), out.RowStart(y) + 3 * std::size_t(r.Left),
                3 * std::size_t(r.Width()));
}

}  // namespace pictavo
