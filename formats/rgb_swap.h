#pragma once
#include <cstddef>
#include <cstdint>

namespace pictavo {

// Turns R,G,B pixels into B,G,R (and back: the swap is its own inverse). `from` and `to`
// may be the same row; otherwise they must not overlap.
void SwapRedBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels);

}  // namespace pictavo
