#pragma once
#include <cstdint>

namespace pictavo {

// Undoes the per-row prediction of PNG image data in place: `rows` holds `height` rows of
// one filter-type byte followed by `rowBytes` bytes, `pixelBytes` (1 to 8) apart for the
// left neighbour. The buffer must have 16 readable bytes past its last row. False at the
// first unknown filter type, with the rows before it restored.
bool UnfilterPngRows(std::uint8_t* rows, std::int64_t rowBytes, std::int32_t height, int pixelBytes);

}  // namespace pictavo
