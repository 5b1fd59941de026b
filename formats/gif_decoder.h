#pragma once
// Our GIF LZW decoder, installed as the process-wide GIF decoder hook.
#include <cstdint>

#include "imageio/stream.h"

namespace pictavo {

// Fills width x height palette indices (top row first, interlaced rows put back in
// display order) from a stream at the LZW minimum code size byte and leaves the stream
// after the image data's terminator. Damaged data throws EGifDataError (formats/gif.h).
void DecodeGifImage(TStream& stream, std::int32_t height, std::int32_t width, std::uint8_t* indices,
                    bool interlaced);

}  // namespace pictavo
