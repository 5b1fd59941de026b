// Free rotation by three shears (horizontal, vertical, horizontal), computed line by line
// of the result without whole-image intermediates (rotate_lines.h). Only the per-line
// offsets and weights come from floating point; pixels are blended with 12-bit integer
// weights.
#include <algorithm>
#include <cmath>
#include <utility>

#include "imageio/parallel.h"
#include "processing/geometry.h"
#include "processing/rotate_lines.h"

namespace pictavo {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

bool TShearSizes::Allowed() const {
  return DimensionsAllowed(E1, SourceHeight) && DimensionsAllowed(E1, F) && DimensionsAllowed(M, F);
}

TShearSizes ShearSizes(std::int64_t width, std::int64_t height, double degrees) {
  TShearSizes z;
  z.SourceHeight = height;
  const double b = degrees * kPi / 180;
  z.C = std::abs(std::sin(b / 2) / std::cos(b / 2));
  z.D = std::abs(std::sin(b));
  const double w = double(width), h = double(height);
  z.E1 = RoundEven(h * z.C + w + 1);
  z.G = RoundEven(double(z.E1 - width) * z.D);
  z.Hh = RoundEven(double(z.E1) * z.D + h + 1);
  z.K = RoundEven(double(z.Hh - height - z.G) * z.C);
  z.F = z.Hh - 2 * z.G;
  z.M = RoundEven(double(z.F) * z.C + double(z.E1) + 1 - 2 * double(z.K));
  return z;
}

bool ShearRotate(const TBitmap& source, TBitmap& dest, double degrees, bool antialias, TColor background,
                 const TWorkerProgress& progress) {
  return TurnAndShearRotate(source, 0, dest, degrees, antialias, background, progress);
}

bool TurnAndShearRotate(const TBitmap& source, int quarterTurns, TBitmap& dest, double degrees, bool antialias,
                        TColor background, const TWorkerProgress& progress) {
  const bool odd = quarterTurns % 2 != 0;
  const TShearSizes z =
      ShearSizes(odd ? source.Height() : source.Width(), odd ? source.Width() : source.Height(), degrees);
  if (source.PixelFormat() != pxRgb24 || source.Empty() || !z.Allowed()) return false;
  const TShearPlan plan = MakeShearPlan(source, quarterTurns, z, degrees, antialias, background);

  // Lines are independent once the lines above them are known, so threads take bands of
  // lines and start each band by building what lies above it.
  TBitmap out(std::int32_t(z.M), std::int32_t(z.F), pxRgb24);
  ParallelRows(
      0, z.F,
      [&](std::int64_t first, std::int64_t last, auto done) {
        TShearScratch scratch(plan);
        StartShearRows(plan, scratch, first);
        for (std::int64_t r = first; r < last; ++r) {
          BuildShearRow(plan, scratch, r, out.RowStart(std::int32_t(r)));
          done(r);
        }
      },
      [&](std::int64_t r) { progress.Report(int(double(r + 1) * 100 / (double(z.F) + 0.5))); },
      std::max<std::int64_t>(8, MinRowsPerThread(z.M)));
  out.Modified = dest.Modified;
  dest = std::move(out);
  return true;
}

}  // namespace pictavo
