// What SANE sends, turned into pages: depths, padding, polarity and three-pass frames.
#include <gtest/gtest.h>
#include <sane/sane.h>

#include <cstring>

#include "platform/twain/sane_frames.h"

namespace pictavo::test {
namespace {

using twain::AssembleFrames;
using twain::TSaneFrame;
using twain::TScannedPage;

// The fields read as format, depth, pixels a line, bytes a line, lines and data, so each 6-byte
// line holds two 16-bit samples in bytes 0 to 3 and padding in bytes 4 and 5.
TEST(SaneFrames, SixteenBitsBecomeEightAndPaddingIsSkipped) {
  // Two pixels a line in host order, then two bytes of padding.
  TSaneFrame f{SANE_FRAME_GRAY, 16, 2, 6, 2, std::vector<std::uint8_t>(12, 0xEE)};
  const std::uint16_t samples[] = {0x1234, 0xABCD, 0x00FF, 0xFF00};
  // Sample i goes to line i / 2 at byte (i % 2) * 2; for i = 3 that is byte 6 + 2 = 8. Bytes 4, 5,
  // 10 and 11 keep 0xEE, so any padding leaking into the page would show.
  for (int i = 0; i < 4; ++i) std::memcpy(f.Data.data() + (i / 2) * 6 + (i % 2) * 2, &samples[i], 2);
  TScannedPage page;
  ASSERT_TRUE(AssembleFrames({f}, page));
  EXPECT_EQ(page.BitsPerPixel, 8);
  // Only the high byte of each sample survives: 0x1234 gives 0x12 and 0xFF00 gives 0xFF.
  EXPECT_EQ(page.Pixels, (std::vector<std::uint8_t>{0x12, 0xAB, 0x00, 0xFF}));
}

TEST(SaneFrames, OneBitBlackBecomesAClearBit) {
  // Ten pixels in two bytes a line: bit 7 of byte 0 is pixel 0 and bit 6 of byte 1 is pixel 9.
  TSaneFrame f{SANE_FRAME_GRAY, 1, 10, 2, 1, {0b10000000, 0b01000000}};
  TScannedPage page;
  ASSERT_TRUE(AssembleFrames({f}, page));
  EXPECT_EQ(page.BitsPerPixel, 1);
  // Pixel 0 and pixel 9 are black; the rest white.
  EXPECT_EQ(page.Pixels, (std::vector<std::uint8_t>{0b01111111, 0b10000000}));
}

TEST(SaneFrames, ThreeSingleColourFramesEqualOneRgbFrame) {
  // One interleaved line of two pixels, (1,2,3) and (4,5,6), that the three passes below must
  // rebuild byte for byte.
  const TSaneFrame rgb{SANE_FRAME_RGB, 8, 2, 6, 1, {1, 2, 3, 4, 5, 6}};
  // Delivered in an unusual order: the colours are taken by their frame format.
  const std::vector<TSaneFrame> passes{{SANE_FRAME_BLUE, 8, 2, 2, 1, {3, 6}},
                                       {SANE_FRAME_RED, 8, 2, 2, 1, {1, 4}},
                                       {SANE_FRAME_GREEN, 8, 2, 2, 1, {2, 5}}};
  TScannedPage a, b;
  ASSERT_TRUE(AssembleFrames({rgb}, a));
  ASSERT_TRUE(AssembleFrames(passes, b));
  EXPECT_EQ(a.Pixels, b.Pixels);
  // Three 8-bit samples a pixel give 24 bits a pixel whichever way the frames arrived.
  EXPECT_EQ(a.BitsPerPixel, 24);
}

TEST(SaneFrames, FramesThatDoNotFitAreRefused) {
  struct Case {
    const char* What;
    std::vector<TSaneFrame> Frames;
  };
  // Each case breaks one rule: bytes a line must cover the pixels, the data must hold every line,
  // the depth must be known, all three colours must be present with equal line counts, and there
  // must be at least one line.
  const std::vector<Case> cases{
      {"line shorter than its pixels", {{SANE_FRAME_GRAY, 8, 4, 3, 1, {1, 2, 3}}}},
      {"fewer bytes than lines", {{SANE_FRAME_GRAY, 8, 2, 2, 3, {1, 2, 3, 4}}}},
      {"unknown depth", {{SANE_FRAME_GRAY, 12, 2, 4, 1, {1, 2, 3, 4}}}},
      {"a colour missing", {{SANE_FRAME_RED, 8, 1, 1, 1, {1}}, {SANE_FRAME_GREEN, 8, 1, 1, 1, {1}}}},
      {"passes of different lengths",
       {{SANE_FRAME_RED, 8, 1, 1, 1, {1}}, {SANE_FRAME_GREEN, 8, 1, 1, 2, {1, 2}}, {SANE_FRAME_BLUE, 8, 1, 1, 1, {1}}}},
      {"no lines at all", {{SANE_FRAME_GRAY, 8, 2, 2, 0, {}}}},
  };
  for (const Case& k : cases) {
    TScannedPage page;
    EXPECT_FALSE(AssembleFrames(k.Frames, page)) << k.What;
  }
}

}  // namespace
}  // namespace pictavo::test
