#pragma once
// The TIFF flavour of LZW (codes most significant bit first, the code width growing one
// code early), in the shape of the process-wide TIFF LZW hooks.
#include <cstdint>

#include "imageio/stream.h"

namespace pictavo {

// Decoder hook: `input` is the whole strip on every call of that strip; returns the next
// row of `rowLength` bytes, or nullptr when the data end or are damaged. A call with
// input == nullptr releases the state.
const std::uint8_t* TiffLzwDecodeRow(const std::uint8_t* input, std::int64_t inputLength, std::int64_t rowLength,
                                     void** state);
// Encoder hook: appends the codes of one row to `out`; row == nullptr ends the data and
// releases the state. False when the stream took fewer bytes than given.
bool TiffLzwEncodeRow(const std::uint8_t* row, std::int64_t length, TStream& out, void** state);

}  // namespace pictavo
