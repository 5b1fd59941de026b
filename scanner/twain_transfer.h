#pragma once
// The transfer of one image (the connection is in state 6): image info, parameters,
// then memory strips or one device-independent bitmap, and the end of the transfer.
#include <cstdint>

#include "imageio/bitmap.h"
#include "platform/twain/twain_types.h"

namespace pictavo {

class TTwainConnection;

void TransferImage(TTwainConnection& c);

// Copies one strip of a memory transfer into the bitmap: 24 bits R,G,B become B,G,R, 8
// bits gray fill all three bytes, 1 bit is copied bit for bit from the strip's x offset.
// Nothing the source says is trusted: rows, columns and offsets must lie inside the
// image and the strip's rows inside the block. False, copying nothing, otherwise.
bool CopyStrip(const twain::TW_IMAGEMEMXFER& strip, const std::uint8_t* block, std::uint64_t blockLength,
               int bitsPerPixel, TBitmap& bitmap);

}  // namespace pictavo
