#pragma once
// The gamma correction applied to a 24-bit image as it is printed.
#include <array>
#include <cstdint>

namespace pictavo {

using TGammaTable = std::array<std::uint8_t, 256>;

// Whether gamma g changes anything: only values above 0 other than 1 do.
bool GammaApplies(double g);
// Channel value i becomes round(255 * (i / 255)^(1 / g)), clamped to 0..255; the identity
// when the gamma does not apply.
TGammaTable GammaTable(double g);

}  // namespace pictavo
