/*
 * Lights an RGB24 region as if its brightness were a relief. The horizontal and vertical grey
 * gradients, shifted by each pixel's distance from the light, index a radial light map. That
 * light, tinted by the light colour, is then mixed with the source channels. A grey copy taken
 * before any row is written keeps gradients on original values while rows are lit in parallel.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "imageio/parallel.h"
#include "processing/effects/distortions.h"

namespace pictavo {

namespace {

using TLightMap = std::array<std::array<std::uint8_t, 256>, 256>;

// 255 at the centre, falling off linearly to 0 at the inscribed circle.
const TLightMap& LightMap() {
  // The map is built once, on first use. At a = b = 128 the value is 256, clamped to 255, and at a
  // = 0, b = 128 it is 0.
  static const TLightMap map = [] {
    TLightMap m;
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        const double da = (a - 128) / 128.0, db = (b - 128) / 128.0;
        const double v = 256 * std::max(0.0, 1 - std::sqrt(da * da + db * db));
        m[a][b] = std::uint8_t(std::min(255.0, std::trunc(v)));
      }
    return m;
  }();
  return map;
}

// Trunc((c - light) / extent * 128), limited to where it can no longer change a clamped
// light-map index (gradients lie within -255..255).
std::int32_t LightOffset(std::int32_t c, std::int32_t light, std::int32_t extent) {
  // A pixel level with the light gets 0; one a full extent away gets 128.
  return TruncClamped((double(c) - light) / extent * 128, -1024, 1024);
}

// Grey values of the region, row by row, w * h bytes.
std::vector<std::uint8_t> GrayCopy(const TBitmap& bmp, const TRect& r) {
  std::vector<std::uint8_t> gray(std::size_t(r.Width()) * std::size_t(r.Height()));
  std::uint8_t* out = gray.data();
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    const std::uint8_t* p = bmp.RowStart(y) + 3 * std::size_t(r.Left);
    for (std::int32_t x = 0; x < r.Width(); ++x, p += 3) *out++ = GrayValue(p[2], p[1], p[0]);
  }
  return gray;
}

std::uint8_t Lit(std::uint8_t channel, double q, double light) {
  // Limited first: a hostile percentage must not overflow the rounding.
  return ClampByte(std::lrint(std::clamp(channel * q + light, -1.0, 256.0)));
}

}  // namespace

void BumpMap(TBitmap& bmp, const TBumpMapParams& params, const TRect& region,
             const TWorkerProgress& progress) {
  // A zero light extent would divide by zero in LightOffset.
  if (!IsRgb24(bmp) || params.LightWidth == 0 || params.LightHeight == 0) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  if (r.Empty()) return;
  const TLightMap& map = LightMap();
  const std::vector<std::uint8_t> gray = GrayCopy(bmp, r);
  const std::int32_t w = r.Width(), h = r.Height();
  auto g = [&](std::int32_t x, std::int32_t y) { return std::int32_t(gray[std::size_t(y) * w + x]); };
  // At SourcePercent 100, k is 0 and q is 1, so every pixel keeps its value.
  const double q = params.SourcePercent / 100.0, k = (100.0 - params.SourcePercent) / 100.0;
  const double lr = ColorRed(params.LightColor) / 255.0, lg = ColorGreen(params.LightColor) / 255.0,
               lb = ColorBlue(params.LightColor) / 255.0;
  std::vector<std::int32_t> columnOffset(std::size_t(w), 0);
  // Column offsets depend only on x, so they are worked out once for all rows.
  for (std::int32_t x = 0; x < w; ++x) columnOffset[x] = LightOffset(r.Left + x, params.LightX, params.LightWidth);
  const auto lightRow = [&](std::int32_t y) {
    const std::int32_t rowOffset = LightOffset(r.Top + y, params.LightY, params.LightHeight);
    std::uint8_t* p = bmp.RowStart(r.Top + y) + 3 * std::size_t(r.Left);
    for (std::int32_t x = 0; x < w; ++x, p += 3) {
      // Central differences, clamped at the region's edges: at x = 0 this is g(1) - g(0).
      const std::int32_t gx = g(std::min(x + 1, w - 1), y) - g(std::max(x - 1, 0), y);
      const std::int32_t gy = g(x, std::min(y + 1, h - 1)) - g(x, std::max(y - 1, 0));
      // A flat pixel level with the light gives a = b = 128, the map's brightest point.
      const std::uint8_t a = ClampByte(gx - columnOffset[x] + 128);
      const std::uint8_t b = ClampByte(gy - rowOffset + 128);
      const double e = map[a][b] * k;
      p[2] = Lit(p[2], q, e * lr);
      p[1] = Lit(p[1], q, e * lg);
      p[0] = Lit(p[0], q, e * lb);
    }
  };
  // Each row reads only the grey copy and writes only itself, so rows can be split freely between
  // threads.
  ParallelRows(
      0, h,
      [&](std::int64_t first, std::int64_t last, auto done) {
        for (std::int32_t y = std::int32_t(first); y < last; ++y) {
          lightRow(y);
          done(y);
        }
      },
      [&](std::int64_t y) { progress.RowDone(y, h); }, MinRowsPerThread(w));
}

}  // namespace pictavo
