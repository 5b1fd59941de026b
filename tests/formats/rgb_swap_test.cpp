#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/rgb_swap.h"

namespace pictavo {
namespace {

// Every row length around the vector block sizes, apart and in place; the bytes after the
// row must stay untouched.
TEST(SwapRedBlue, SwapsFirstAndLastOfEveryPixelOnly) {
  constexpr std::uint8_t kGuard = 0xA5;
  for (std::size_t pixels = 0; pixels <= 40; ++pixels) {
    std::vector<std::uint8_t> source(3 * pixels + 16, kGuard);
    for (std::size_t i = 0; i < 3 * pixels; ++i) source[i] = std::uint8_t(7 * i + 1);
    std::vector<std::uint8_t> expected(source);
    for (std::size_t p = 0; p < pixels; ++p) std::swap(expected[3 * p], expected[3 * p + 2]);

    std::vector<std::uint8_t> apart(source.size(), kGuard);
    SwapRedBlue(source.data(), apart.data(), pixels);
    std::vector<std::uint8_t> expectedApart(expected.begin(), expected.begin() + 3 * pixels);
    expectedApart.resize(source.size(), kGuard);
    EXPECT_EQ(apart, expectedApart) << pixels << " pixels apart";

    std::vector<std::uint8_t> inPlace(source);
    SwapRedBlue(inPlace.data(), inPlace.data(), pixels);
    EXPECT_EQ(inPlace, expected) << pixels << " pixels in place";
  }
}

}  // namespace
}  // namespace pictavo
