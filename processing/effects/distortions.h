#pragma once
// The lit relief, the refracting lens and the concentric wave. Each works on a pxRgb24
// bitmap in place and leaves other pixel formats unchanged.
#include <cstdint>

#include "imageio/types.h"
#include "processing/effects/effect_common.h"

namespace pictavo {

struct TBumpMapParams {
  // Centre of the light and the distance over which it falls off, in image pixels.
  std::int32_t LightX = 0, LightY = 0, LightWidth = 0, LightHeight = 0;
  TColor LightColor = clWhite;
  // How much of the original image shows through the light, 0..100.
  std::int32_t SourcePercent = 0;
};

// Nothing happens when the light's width or height is 0.
void BumpMap(TBitmap& bmp, const TBumpMapParams& params, const TRect& region,
             const TWorkerProgress& progress = {});

struct TLensParams {
  std::int32_t CenterX = 0, CenterY = 0, LensWidth = 0, LensHeight = 0;
  // Refraction index; values below 1 count as 1, which leaves the image unchanged.
  double Refraction = 1.7;
};

void Lens(TBitmap& bmp, const TLensParams& params, const TWorkerProgress& progress = {});

struct TWaveParams {
  std::int32_t Amplitude = 10, WaveLength = 10;
  // Degrees added to the wave's angle.
  std::int32_t Phase = 0;
  // Reflective waves scale the distance from the centre; others shift along both axes.
  bool Reflective = false;
};

// Nothing happens when the amplitude or the wave length is 0, or the image has no pixels.
void Wave(TBitmap& bmp, const TWaveParams& params, const TWorkerProgress& progress = {});

}  // namespace pictavo
