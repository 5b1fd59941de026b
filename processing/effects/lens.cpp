#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "imageio/parallel.h"
#include "processing/effects/distortions.h"

namespace pictavo {

namespace {

// The refracted offset of one coordinate of a point on the lens's surface at height z.
double Refract(double c, double z, double index) {
  const double t = std::numbers::pi / 2 - std::acos(c / std::sqrt(c * c + z * z));
  return c - z * std::tan(t - std::asin(std::sin(t) / index));
}

struct TLensBox {
  std::int32_t X0, Y0, Columns, Rows;
  double A, B;  // semi-axes
};

TLensBox LensBox(const TBitmap& bmp, const TLensParams& p) {
  // 64-bit sums: the centre and size are caller values and may lie anywhere.
  const std::int64_t hw = p.LensWidth / 2, hh = p.LensHeight / 2;
  const std::int64_t maxX = bmp.Width() - 1, maxY = bmp.Height() - 1;
  const std::int32_t x0 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(p.CenterX) - hw, 0, maxX));
  const std::int32_t x1 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(p.CenterX) + hw, 0, maxX));
  const std::int32_t y0 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(p.CenterY) - hh, 0, maxY));
  const std::int32_t y1 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(p.CenterY) + hh, 0, maxY));
  return {x0, y0, x1 - x0, y1 - y0, (x1 - x0) / 2.0, (y1 - y0) / 2.0};
}

}  // namespace

void Lens(TBitmap& bmp, const TLensParams& params, const TWorkerProgress& progress) {
  if (!IsRgb24(bmp)) return;
  const TLensBox box = LensBox(bmp, params);
  if (box.Columns <= 0 || box.Rows <= 0) return;
  const double a = box.A, b = box.B;
  const double index = std::isnan(params.Refraction) ? 1.0 : std::max(params.Refraction, 1.0);
  const std::int32_t maxX = bmp.Width() - 1, maxY = bmp.Height() - 1;
  // Sources are read from the unchanged image, so the box is built aside and drawn after.
  TBitmap result(box.Columns, box.Rows);
  // Columns go to the threads; each writes only its own columns of the result.
  ParallelRows(
      0, box.Columns,
      [&](std::int64_t first, std::int64_t last, auto done) {
        for (std::int32_t u = std::int32_t(first); u < last; ++u) {
          const double dx = u - a + 0.5;
          for (std::int32_t i = 0; i < box.Rows; ++i) {
            const double dy = b - i - 0.5;
            std::int32_t sx = box.X0 + u, sy = box.Y0 + i;
            if (b * b - b * b * dx * dx / (a * a) > dy * dy) {
              const double z = std::min(a, b) * std::sqrt(1 - dx * dx / (a * a) - dy * dy / (b * b));
              sx = TruncClamped(box.X0 + std::trunc(a + Refract(dx, z, index)), 0, maxX);
              sy = TruncClamped(box.Y0 + std::trunc(b - Refract(dy, z, index)), 0, maxY);
            }
            std::memcpy(result.RowStart(i) + 3 * std::size_t(u), bmp.RowStart(sy) + 3 * std::size_t(sx), 3);
          }
          done(u);
        }
      },
      [&](std::int64_t u) { progress.Report(int((u + 1) * 100 / box.Columns)); }, MinRowsPerThread(box.Rows));
  for (std::int32_t i = 0; i < box.Rows; ++i)
    std::memcpy(bmp.RowStart(box.Y0 + i) + 3 * std::size_t(box.X0), result.RowStart(i),
                3 * std::size_t(box.Columns));
}

}  // namespace pictavo
