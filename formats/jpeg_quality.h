#pragma once
// The quality a JPEG file was written with, read back from its luminance quantisation
// table, so that saving a photo again keeps its quality.
#include <cstdint>

namespace pictavo {

// The quality 1..100 whose scaling of the standard luminance table comes nearest to
// `table` (64 values in natural order), as the library scales it with baseline tables.
int EstimateJpegQuality(const std::uint16_t* table);

}  // namespace pictavo
