#pragma once
// Palette indices for the writers that take a picture's rows one at a time: the rows are
// mapped a band at a time on every thread, so a writer holds a band of indices instead of
// the whole picture's, and reports progress and stops on its own thread, row by row.
#include <cstdint>
#include <vector>

#include "formats/quantize.h"

namespace pictavo {

class TIndexBands {
 public:
  enum TOrder { ioTopDown, ioBottomUp };
  // `bandRows` 0 picks a band that gives every thread a worthwhile share; a writer that
  // goes over the rows more than once passes the picture's height to map them only once.
  TIndexBands(const TColorQuantizer& quantizer, const TBitmap& bitmap, TOrder order, std::int32_t bandRows = 0);
  // The indices of row y (row 0 the top one), Width bytes, valid until a row outside its
  // band is asked for. Rows are asked for in the order given, each band mapped at its first.
  const std::uint8_t* Row(std::int32_t y);

 private:
  const TColorQuantizer& quantizer_;
  const TBitmap& bitmap_;
  TOrder order_;
  std::int32_t bandRows_;
  std::int32_t first_ = 0, count_ = 0;
  std::vector<std::uint8_t> indices_;
};

// Indices below 16 two to a byte, the left one in the high nibble; an odd last pixel
// leaves the low nibble 0.
void PackNibbles(const std::uint8_t* indices, std::int64_t width, std::uint8_t* out);

}  // namespace pictavo
