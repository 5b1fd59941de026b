#pragma once
// The program's GIF encoder: image data that any standard decoder reads back exactly,
// made without a string table (single-pixel codes and codes for runs of one index).
#include <cstdint>

#include "imageio/stream.h"

namespace pictavo {

// Writes the LZW minimum code size, the data sub-blocks and the terminator for
// width x height indices (top row first, each below 2^bits, bits 1 to 8). With
// `interlaced` the rows are sent in the four-pass interlace order.
void EmitGifCodes(TStream& stream, std::int32_t height, std::int32_t width, bool interlaced,
                  const std::uint8_t* indices, int bits);

}  // namespace pictavo
