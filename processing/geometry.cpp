/*
 * Geometric operations on whole bitmaps. PlanRotation splits a free rotation into quarter turns
 * and a shear angle within -45..45. RotationFits checks the three-shear sizes for that plan, with
 * the sides swapped after an odd number of turns. RotateBitmap then either copies and turns
 * exactly or passes both parts to TurnAndShearRotate. ResizeCanvasBitmap pads or crops anchored
 * top-left, and RotateOneBitBitmap rotates 1-bit images by nearest neighbour about their centres.
 */
#include "processing/geometry.h"

#include <cmath>
#include <utility>

#include "imageio/parallel.h"
#include "imageio/raster_ops.h"
#include "processing/region.h"

namespace pictavo {

bool ResizeCanvasBitmap(TBitmap& bmp, std::int32_t width, std::int32_t height, TColor background) {
  // The canvas takes the source's pixel format, so Blit copies like for like.
  TBitmap canvas(0, 0, bmp.PixelFormat());
  if (!canvas.SetSize(width, height)) return false;
  canvas.Fill(background);
  Blit(bmp, canvas, 0, 0);
  // A canvas change keeps the image's modified state as it was.
  canvas.Modified = bmp.Modified;
  bmp = std::move(canvas);
  return true;
}

double NormalizeAngle(double degrees) {
  // fmod of two integral doubles is exact and keeps the dividend's sign.
  return std::fmod(std::trunc(degrees * 1000), 360000.0) / 1000;
}

TRotationPlan PlanRotation(double degrees) {
  TRotationPlan plan;
  double a = NormalizeAngle(degrees);
  // 100 degrees becomes one quarter turn plus 10. -200 becomes -2 quarter turns plus -20. Exactly
  // 45 stays a shear.
  while (a > 45) {
    a -= 90;
    ++plan.QuarterTurns;
  }
  while (a < -45) {
    a += 90;
    --plan.QuarterTurns;
  }
  plan.ShearDegrees = a;
  return plan;
}

bool RotationFits(std::int64_t width, std::int64_t height, double degrees) {
  if (!std::isfinite(degrees)) return false;
  const TRotationPlan plan = PlanRotation(degrees);
  // Without a shear, or for an empty image, no shear buffers are needed, and quarter turns keep
  // the pixel count.
  if (plan.ShearDegrees == 0 || width == 0 || height == 0) return true;
  // After an odd number of turns the shears see the image with width and height swapped.
  const bool odd = plan.QuarterTurns % 2 != 0;
  return ShearSizes(odd ? height : width, odd ? width : height, plan.ShearDegrees).Allowed();
}

bool RotateBitmap(const TBitmap& source, TBitmap& dest, double degrees, bool antialias, TColor background,
                  const TWorkerProgress& progress) {
  if (source.PixelFormat() != pxRgb24 || !RotationFits(source.Width(), source.Height(), degrees)) return false;
  const TRotationPlan plan = PlanRotation(degrees);
  // An empty source takes the copy path even when the angle has a shear part.
  const bool shear = plan.ShearDegrees != 0 && !source.Empty();
  if (!shear) {
    CopyBitmap(source, dest);
    RotateQuarterTurns(dest, plan.QuarterTurns);
    return true;
  }
  return TurnAndShearRotate(source, plan.QuarterTurns, dest, plan.ShearDegrees, antialias, background, progress);
}

namespace {

// Bits are packed most significant first: x 10 is byte 1, mask 0x20.
inline bool MonoBit(const std::uint8_t* row, std::int64_t x) { return row[x >> 3] & (0x80 >> (x & 7)); }

// Cosine and sine of the reversed angle, kept to four decimals.
void OneBitRotationFactors(double degrees, double& cs, double& sn) {
  // Dividing by -57.29... turns degrees into radians of the opposite sign.
  const double t = NormalizeAngle(degrees) / -57.295779513082320877;
  cs = std::trunc(std::cos(t) * 10000) / 10000;
  sn = std::trunc(std::sin(t) * 10000) / 10000;
}

}  // namespace

bool RotateOneBitBitmap(const TBitmap& bmp, TBitmap& dest, double degrees, bool whiteFill,
                        const TWorkerProgress& progress) {
  if (!std::isfinite(degrees) || bmp.PixelFormat() != pxMono1 || bmp.Empty()) return false;
  double cs, sn;
  OneBitRotationFactors(degrees, cs, sn);
  const double w = bmp.Width(), h = bmp.Height();
  // The bounding box of the rotated rectangle. 100 x 50 at 90 degrees gives cs 0 and sn -1, so the
  // result is 50 x 100.
  const std::int64_t newW = std::int64_t(std::abs(w * cs) + std::abs(h * sn));
  const std::int64_t newH = std::int64_t(std::abs(w * sn) + std::abs(h * cs));
  if (!DimensionsAllowed(newW, newH)) return false;
  TBitmap out(std::int32_t(newW), std::int32_t(newH), pxMono1);
  out.Fill(whiteFill ? clWhite : clBlack);
  // The centres lie on pixel centres, so the image turns about its middle.
  const double cxNew = double(newW) / 2 - 0.5, cyNew = double(newH) / 2 - 0.5;
  const double cx = w / 2 - 0.5, cy = h / 2 - 0.5;
  ParallelRows(
      0, newH,
      [&](std::int64_t first, std::int64_t last, auto done) {
        for (std::int64_t y = first; y < last; ++y) {
          std::uint8_t* d = out.RowStart(std::int32_t(y));
          const double dy = double(y) - cyNew;
          for (std::int32_t x = 0; x < out.Width(); ++x) {
            const double dx = x - cxNew;
            // Each destination pixel looks back into the source by the inverse rotation, truncated
            // toward zero. Positions falling outside keep the fill.
            const double sx = std::trunc(cx + cs * dx + sn * dy);
            const double sy = std::trunc(cy - sn * dx + cs * dy);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            // The bit is set or cleared explicitly, because the row already holds the fill.
            const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
            if (MonoBit(bmp.RowStart(std::int32_t(sy)), std::int64_t(sx)))
              d[x >> 3] |= bit;
            else
              d[x >> 3] &= std::uint8_t(~bit);
          }
          done(y);
        }
      },
      [&](std::int64_t y) { progress.Report(int(y * 100 / newH)); }, MinRowsPerThread(newW));
  // `dest` keeps its own modified state instead of taking the source's.
  out.Modified = dest.Modified;
  dest = std::move(out);
  return true;
}

}  // namespace pictavo
