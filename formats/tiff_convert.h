#pragma once
// Conversion of decoded TIFF rows into bitmap rows, one routine per photometric
// interpretation and sample layout.
#include <cstdint>
#include <vector>

#include "formats/tiff_ycbcr.h"
#include "imageio/bitmap.h"
#include "imageio/types.h"

namespace pictavo {

struct TTiffPixelLayout {
  std::uint32_t Photometric = 1;
  std::uint32_t BitsPerSample = 8;
  std::uint32_t SamplesPerPixel = 1;
  std::uint32_t Compression = 1;
  std::uint32_t ExtraSamples = 0;
  bool BigEndian = false;
  // 16-bit gray files of one old scanner program hold 12-bit values.
  bool TwelveBitGray = false;
  const std::vector<TBgrTriple>* Palette = nullptr;
  // Set for YCbCr data this reader converts itself (not JPEG-compressed).
  const TTiffYCbCr* YCbCr = nullptr;
};

// Samples the photometric itself needs (gray 1, RGB and CIELAB 3, CMYK 4); 0 for others.
std::uint32_t TiffColourSamples(const TTiffPixelLayout& l);
// The first sample after the colour samples when an ExtraSamples entry calls it alpha
// (1 associated, 2 unassociated); -1 when the pixel carries no alpha.
int TiffAlphaSample(const TTiffPixelLayout& l);

// True for the layouts whose converter writes the alpha argument: an alpha extra sample,
// and palette indices followed by a transparency sample.
inline bool TiffLayoutCarriesAlpha(const TTiffPixelLayout& l) {
  return TiffAlphaSample(l) >= 0 || (l.Photometric == 3 && l.SamplesPerPixel == 2);
}

// Converts `width` pixels of a decoded row into a bitmap row; `alpha` (may be null) takes
// one value a pixel for layouts that carry transparency.
using TTiffConverter = void (*)(const std::uint8_t* src, std::uint8_t* dst, std::uint8_t* alpha,
                                std::int32_t width, const TTiffPixelLayout& layout);

// The routine for a layout, or nullptr when the layout cannot be shown.
TTiffConverter ChooseTiffConverter(const TTiffPixelLayout& layout);
// The bitmap format a layout decodes into.
TPixelFormat TiffPixelFormat(const TTiffPixelLayout& layout);

// One CIELAB pixel (L, then a and b as signed bytes) as blue, green, red.
TBgrTriple CieLabToBgr(std::uint8_t l, std::uint8_t a, std::uint8_t b);
// One pixel as CIELAB bytes L, a, b, the inverse direction used by the writer.
void BgrToCieLab(TBgrTriple c, std::uint8_t lab[3]);

}  // namespace pictavo
