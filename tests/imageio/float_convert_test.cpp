// The checked double-to-integer conversion at the edges of the target types: values past
// either end clamp, NaN takes the fallback, rounding keeps halves to the even neighbour.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "imageio/float_convert.h"

namespace pictavo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

TEST(FloatConvert, Int32EdgesClampAndNaNTakesTheFallback) {
  struct Case {
    double In;
    std::int32_t Trunc, Round;
  };
  // Each case gives the truncated and the rounded result, and only NaN yields the fallback -7.
  // 2147483646.6 rounds up to exactly the maximum, and -2147483647.5 rounds to the even
  // -2147483648, the minimum, with no clamping needed.
  const Case cases[] = {
      {kNaN, -7, -7},
      {kInf, kMax32, kMax32},
      {-kInf, kMin32, kMin32},
      {2147483648.0, kMax32, kMax32},            // 2^31
      {-2147483649.0, kMin32, kMin32},           // -2^31 - 1
      {2147483647.0, kMax32, kMax32},
      {-2147483648.0, kMin32, kMin32},
      {2147483646.6, 2147483646, kMax32},
      {-2147483647.5, -2147483647, kMin32},      // halves to even
      {2.5, 2, 2},
      {3.5, 3, 4},
      {-2.5, -2, -2},
      {-0.7, 0, -1},
      {4e9, kMax32, kMax32},
  };
  for (const Case& c : cases) {
    // Truncation goes toward zero, so -0.7 gives 0 while rounding gives -1.
    EXPECT_EQ(TruncTo<std::int32_t>(c.In, -7), c.Trunc) << c.In;
    EXPECT_EQ(RoundTo<std::int32_t>(c.In, -7), c.Round) << c.In;
  }
}

TEST(FloatConvert, OtherTypesUseTheirOwnRange) {
  // Unsigned targets clamp negatives to 0. 4294967295.9 truncates to the maximum, and 4294967296
  // clamps to the same value.
  EXPECT_EQ(TruncTo<std::uint32_t>(-1.0), 0u);
  EXPECT_EQ(TruncTo<std::uint32_t>(4294967295.9), 4294967295u);
  EXPECT_EQ(TruncTo<std::uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(TruncTo<std::uint16_t>(70000.0), 65535);
  EXPECT_EQ(TruncTo<std::uint8_t>(kNaN, 9), 9);
  EXPECT_EQ(TruncTo<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
  // -2^63 is exactly representable and is the int64 minimum. The literal 9223372036854775807.0
  // becomes 2^63 as a double, one past the maximum, so it clamps.
  EXPECT_EQ(TruncTo<std::int64_t>(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(TruncTo<std::int64_t>(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundTo<std::int64_t>(-kInf), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace pictavo
