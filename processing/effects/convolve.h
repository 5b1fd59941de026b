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

// The convolution a row at a time: above, here and below point at the first of `width`
// pixels, each row readable one pixel before and after (PadRow).
class TConvolver {
 public:
  explicit TConvolver(const TConvolutionFilter& filter);
  void Row(const std::uint8_t* above, const std::uint8_t* here, const std::uint8_t* below, std::uint8_t* out,
           std::int32_t width) const;

 private:
  int sums_;  // bits the sums need: 16, 32 or 64
  bool divide_;  // a divisor other than 1
  std::int32_t divisor_;
  std::array<std::int16_t, 9> short_;
  std::array<std::int32_t, 9> narrow_;
  std::array<std::int64_t, 9> wideCoefficients_;
};

// Pixels left .. left + width - 1 of a row of rowWidth pixels into padded, with their
// neighbours on either side, the edge pixel repeated at the row's ends: (width + 2) x 3
// bytes.
void PadRow(const std::uint8_t* row, std::int32_t left, std::int32_t width, std::int32_t rowWidth,
            std::uint8_t* padded);

// Convolves the region of a pxRgb24 bitmap; neighbours beyond the image's edges repeat the
// edge pixels. Divisor 0 counts as 1. Other pixel formats are left unchanged.
void Convolve3x3(TBitmap& bmp, const TConvolutionFilter& filter, const TRect& region,
                 const TWorkerProgress& progress = {});

}  // namespace pictavo
