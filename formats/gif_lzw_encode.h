#pragma once
// The program's default GIF encoder: LZW with a string table, so that repeated
// sequences of any colours become one code each.
#include <cstdint>

#include "imageio/stream.h"

namespace pictavo {

// Same contract as the GIF encoder hook: writes the LZW minimum code size, the data
// sub-blocks and the terminator for width x height indices (top row first, each below
// 2^bits, bits 1 to 8), the rows in the four-pass order with `interlaced`.
void EncodeGifLzw(TStream& stream, std::int32_t height, std::int32_t width, bool interlaced,
                  const std::uint8_t* indices, int bits);

}  // namespace pictavo
