/*
 * Lists row numbers in the order a GIF stores them, either top to bottom or pass by pass when
 * interlaced; a height of zero or below gives an empty list.
 */
#include "formats/gif_rows.h"

#include <array>

namespace pictavo {

std::vector<std::int32_t> GifRowOrder(std::int32_t height, bool interlaced) {
  std::vector<std::int32_t> rows;
  // A negative height reserves nothing rather than turning into a huge unsigned size.
  rows.reserve(std::size_t(height > 0 ? height : 0));
  if (!interlaced) {
    for (std::int32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr std::array<std::int32_t, 4> kStart = {0, 4, 2, 1};
  static constexpr std::array<std::int32_t, 4> kStep = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (std::int32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

}  // namespace pictavo
