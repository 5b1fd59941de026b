// A bitmap file's alpha reaches the view's alpha mask on a load, and a later bitmap
// without alpha leaves the mask opaque at its own size.
#include <gtest/gtest.h>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + std::size_t(i)] = std::uint8_t(x >> (8 * i));
}

// A 2x1 bitmap of 32-bit bit-field pixels behind a 124-byte header; `alphaMask` 0 gives a
// header without alpha.
std::vector<std::uint8_t> TwoPixelBitmap(std::uint32_t alphaMask) {
  constexpr std::size_t kPixels = 14 + 124;
  std::vector<std::uint8_t> b(kPixels + 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, std::uint32_t(b.size()));
  Put32(b, 10, kPixels);
  const std::uint32_t header[] = {124, 2, 1, 1 | (32 << 16), 3, 8, 0, 0, 0, 0, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                  alphaMask};
  for (std::size_t i = 0; i < std::size(header); ++i) Put32(b, 14 + 4 * i, header[i]);
  Put32(b, kPixels, 0x40102030);
  Put32(b, kPixels + 4, 0xC0405060);
  return b;
}

TEST(BmpAlphaLoadTest, AlphaReachesTheViewAndAPlainBitmapResetsIt) {
  InstallFormatCodecs();
  test::TempDir dir;
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  test::WriteFileBytes(dir.File("alpha.bmp"), TwoPixelBitmap(0xFF000000));
  io.LoadFromFile(dir.File("alpha.bmp"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  EXPECT_FALSE(view.AlphaMask().FullyOpaque());
  EXPECT_EQ(view.AlphaMask().GetPixel(0, 0), 0x40);
  EXPECT_EQ(view.AlphaMask().GetPixel(1, 0), 0xC0);
  EXPECT_EQ(view.Image().GetPixel(1, 0), (TBgrTriple{0x60, 0x50, 0x40}));

  test::WriteFileBytes(dir.File("plain.bmp"), TwoPixelBitmap(0));
  io.LoadFromFile(dir.File("plain.bmp"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  EXPECT_EQ(view.AlphaMask().Width(), 2);
  EXPECT_TRUE(view.AlphaMask().FullyOpaque());
}

}  // namespace
}  // namespace pictavo
