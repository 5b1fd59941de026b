// Filter files over arbitrary bytes: parsing must stay inside the data, and whatever
// record it yields must convolve an image without overflow or division traps.
#include <cstdint>
#include <cstdlib>

#include "processing/effects/filter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictavo::TConvolutionFilter filter;
  const pictavo::TFilterFileStatus status = pictavo::ParseFilterFile(data, size, filter);
  if (status == pictavo::ffOk && pictavo::FormatFilterFile(filter) !=
                                     std::vector<std::uint8_t>(data, data + pictavo::kFilterFileSize))
    std::abort();
  pictavo::TBitmap bmp(5, 4);
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x)
      bmp.SetPixel(x, y, {std::uint8_t(x * 60), std::uint8_t(y * 80), std::uint8_t(255 - x * y * 10)});
  // A second pass over a region that touches the edges checks the edge repetition too.
  pictavo::Convolve3x3(bmp, filter, pictavo::WholeImage(bmp));
  pictavo::Convolve3x3(bmp, filter, {3, 2, 9, 9});
  return 0;
}
