// The three-shear rotation gives exactly the bytes of the former per-pixel code with every
// instruction set's kernels (thread counts: threads_test.cpp). The digests below were
// taken from that code; each covers one angle over many small sizes, so vector bodies,
// their scalar tails, strip edges and the background margins all take part.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "processing/geometry.h"
#include "processing/rotate_lines.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

void Mix(std::uint64_t& h, std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }

void MixBitmap(std::uint64_t& h, const TBitmap& b) {
  Mix(h, std::uint64_t(b.Width()));
  Mix(h, std::uint64_t(b.Height()));
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < 3 * b.Width(); ++x) Mix(h, b.RowStart(y)[x]);
}

// Widths 1..33 at three heights, and the transposed sizes.
std::uint64_t SmallSizesDigest(double degrees, bool antialias) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int32_t w = 1; w <= 33; ++w)
    for (std::int32_t height : {1, 5, 17}) {
      for (auto [x, y] : {std::pair{w, height}, std::pair{height, w}}) {
        TBitmap out;
        EXPECT_TRUE(RotateBitmap(test::PatternBitmap(x, y, std::uint32_t(w)), out, degrees, antialias,
                                 TColor(0x00A05011)));
        MixBitmap(h, out);
      }
    }
  return h;
}

TEST(ShearRotation, SmallSizesKeepTheirBytesWithEveryInstructionSet) {
  struct Case {
    double Degrees;
    bool Antialias;
    std::uint64_t Expected;
  };
  const Case cases[] = {
      {1, true, 0x8b189cb52c3901a1ull},  {-1, true, 0x58d2e6ba541d52d9ull},
      {30, true, 0xbd7ab49ded4d3550ull},  {-30, true, 0x179a58387ac48533ull},
      {45, true, 0x1ad81907aaf0ba03ull},  {-45, true, 0x59377dc61b83a33ull},
      {89.9, true, 0x487c621edd052398ull},  {-89.9, true, 0x1526da6d1f524d9full},
      {1, false, 0x675f9477eaf125baull},  {-30, false, 0xd96331bdc6bb6fdaull},
      {45, false, 0x7412c80634339048ull},  {-89.9, false, 0x6983a3d98fa9f60full},
      {0.001, true, 0xbfe85b01af8be69full},  {200.5, true, 0x4b45d37c2509c0b3ull},
  };
  for (TVectorLevel level : {vlBaseline, vlAvx2, vlAvx512}) {
    CapShearVectorLevel(level);
    for (const Case& c : cases)
      EXPECT_EQ(SmallSizesDigest(c.Degrees, c.Antialias), c.Expected)
          << c.Degrees << (c.Antialias ? " antialiased" : "") << ", vector level " << int(ShearVectorLevel());
  }
  CapShearVectorLevel(vlAvx512);
}

}  // namespace
}  // namespace pictavo
