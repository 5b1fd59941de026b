#pragma once
// YCbCr images not compressed with JPEG: the conversion to RGB set by the
// ReferenceBlackWhite and YCbCrCoefficients tags, and the spreading of subsampled chroma
// over the block of pixels it belongs to.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff_dir.h"

namespace pictavo {

struct TTiffYCbCr {
  // Luma samples a chroma sample covers across and down (1, 2 or 4 each).
  std::uint32_t Horizontal = 2, Vertical = 2;
  // Each stored value's share of red, green and blue, in levels.
  std::array<float, 256> Luma{}, CrRed{}, CrGreen{}, CbGreen{}, CbBlue{};

  bool Subsampled() const { return Horizontal * Vertical > 1; }
  // Bytes of one data unit: the block's luma samples, then one Cb and one Cr.
  std::uint32_t UnitBytes() const { return Horizontal * Vertical + 2; }
};

// Reads the tags of a YCbCr image into `out`; the reason they cannot be used, or empty.
std::string ReadTiffYCbCr(const TTiffDirectory& dir, TTiffYCbCr& out);

// Converts `width` pixels of interleaved 8-bit Y, Cb, Cr samples (`step` bytes apart) to
// blue, green, red.
void YCbCrToBgr(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::uint32_t step,
                const TTiffYCbCr& c);

// Rows of interleaved Y, Cb, Cr samples from rows of data units: each unit row yields
// `Vertical` pixel rows, every pixel taking the chroma of its unit.
class TYCbCrUpsampler {
 public:
  TYCbCrUpsampler(const TTiffYCbCr& c, std::int32_t width);
  // Pixel row `line` (0 .. Vertical - 1) of a row of data units covering the width.
  const std::uint8_t* Row(const std::uint8_t* units, std::uint32_t line);

 private:
  std::uint32_t horizontal_, vertical_;
  std::int32_t width_;
  std::vector<std::uint8_t> row_;
};

}  // namespace pictavo
