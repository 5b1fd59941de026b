#pragma once
// The order in which a GIF file stores its rows.
#include <cstdint>
#include <vector>

namespace pictavo {

// Row numbers top to bottom, or with `interlaced` the rows of the four passes (every
// 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
std::vector<std::int32_t> GifRowOrder(std::int32_t height, bool interlaced);

}  // namespace pictavo
