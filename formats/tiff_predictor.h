#pragma once
// Undoing the TIFF predictors on one decompressed row.
#include <cstdint>
#include <vector>

namespace pictavo {

// Horizontal differencing (predictor 2), in place, for 8-, 16-, 32- and 64-bit samples in
// the given byte order; false for other sizes.
bool UndoHorizontalPredictor(std::uint8_t* row, std::int32_t width, std::uint32_t samples,
                             std::uint32_t bitsPerSample, bool bigEndian);

// The floating-point predictor (3): bytes differenced across the row, then grouped by
// significance, most significant first. `scratch` is reused between rows. The samples
// come back in the given byte order. False for sample sizes other than 16, 32 and 64.
bool UndoFloatPredictor(std::uint8_t* row, std::int32_t width, std::uint32_t samples,
                        std::uint32_t bitsPerSample, bool bigEndian, std::vector<std::uint8_t>& scratch);

}  // namespace pictavo
