#pragma once
// 3 x 3 convolution with a divisor, its named presets and the record filter files hold.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "processing/effects/effect_common.h"

namespace pictavo {

// Nine coefficients row by row from the top-left (index row * 3 + column), then the divisor.
struct TConvolutionFilter {
  std::array<std::int32_t, 9> Coefficients{};
  std::int32_t Divisor = 0;
  friend bool operator==(const TConvolutionFilter&, const TConvolutionFilter&) = default;
};

struct TFilterPreset {
  const char* Name;
  TConvolutionFilter Filter;
};

// The presets in the order the effects dialog lists them.
const std::vector<TFilterPreset>& FilterPresets();
// The preset of that name, compared without regard to case; nullptr when there is none.
const TFilterPreset* FindFilterPreset(const std::string& name);

// Convolves the region of a pxRgb24 bitmap; neighbours beyond the image's edges repeat the
// edge pixels. Divisor 0 counts as 1. Other pixel formats are left unchanged.
void Convolve3x3(TBitmap& bmp, const TConvolutionFilter& filter, const TRect& region,
                 const TWorkerProgress& progress = {});

}  // namespace pictavo
