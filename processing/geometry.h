#pragma once
// Geometric operations on whole bitmaps: canvas size, free rotation by three shears,
// nearest-neighbour rotation of 1-bit images.
#include <algorithm>
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/types.h"
#include "processing/worker_progress.h"

namespace pictavo {

// Changes the canvas to width x height keeping the pixels anchored top-left; new area
// takes `background`. False, changing nothing, for sizes that are not valid rasters.
bool ResizeCanvasBitmap(TBitmap& bmp, std::int32_t width, std::int32_t height, TColor background);

// Degrees reduced into (-360, 360) keeping three decimals (the rest truncated).
double NormalizeAngle(double degrees);

// How a free rotation is carried out: whole quarter turns counter-clockwise, then a shear
// rotation by the rest, which lies within -45..45 degrees.
struct TRotationPlan {
  int QuarterTurns = 0;
  double ShearDegrees = 0;
};
TRotationPlan PlanRotation(double degrees);

// The buffer and result sizes of a three-shear rotation of a w x h image.
struct TShearSizes {
  double C = 0, D = 0;  // |tan(b/2)|, |sin b|
  std::int64_t E1 = 0, G = 0, Hh = 0, K = 0, F = 0, M = 0;
  std::int64_t SourceHeight = 0;
  // Whether every buffer and the result are rasters within the limits.
  bool Allowed() const;
};
TShearSizes ShearSizes(std::int64_t width, std::int64_t height, double degrees);

// One channel of the shears' blend with weights of 12 fractional bits (x + y = 4096):
// Round((x * p + y * q + 2048) / 4096), halves to even, limited to 0..255.
inline std::uint8_t ShearBlend(int p, int q, int x, int y) {
  const int v = x * p + y * q + 2048;
  // v / 4096 rounded, halves to even, without branches: 2047 more, plus one when the
  // floor is odd, then the floor (also for negative sums).
  const int whole = (v + 2047 + ((v >> 12) & 1)) >> 12;
  return std::uint8_t(std::clamp(whole, 0, 255));
}

// Rotates a pxRgb24 `source` by `degrees` (within -45..45, counter-clockwise) into `dest`
// by three shears; false, leaving dest alone, when the sizes are past the limits.
bool ShearRotate(const TBitmap& source, TBitmap& dest, double degrees, bool antialias, TColor background,
                 const TWorkerProgress& progress = {});
// The same for `source` turned by quarterTurns x 90 degrees counter-clockwise first, read
// in place: no turned copy is made.
bool TurnAndShearRotate(const TBitmap& source, int quarterTurns, TBitmap& dest, double degrees, bool antialias,
                        TColor background, const TWorkerProgress& progress = {});

// Whether a w x h pxRgb24 image rotated by `degrees` stays within the raster limits.
bool RotationFits(std::int64_t width, std::int64_t height, double degrees);

// `dest` becomes the pxRgb24 `source` rotated: exact quarter turns, then shears. False,
// leaving dest alone, for a non-finite angle or a result past the raster limits.
bool RotateBitmap(const TBitmap& source, TBitmap& dest, double degrees, bool antialias, TColor background,
                  const TWorkerProgress& progress = {});

// `dest` becomes the pxMono1 `source` rotated by nearest neighbour; corners take white
// when `whiteFill`. False as for RotateBitmap.
bool RotateOneBitBitmap(const TBitmap& source, TBitmap& dest, double degrees, bool whiteFill,
                        const TWorkerProgress& progress = {});

}  // namespace pictavo
