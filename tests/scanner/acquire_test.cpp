// Acquisition from the built-in virtual source through our manager, no dialog.
#include <gtest/gtest.h>

#include "scanner/twain_routines.h"
#include "scanner/twain_transfer.h"
#include "scanner/scanner_fixture.h"

namespace pictavo::test {
namespace {

using twain::TVirtualBehaviour;

// The bitmap holds each pixel as B, G, R while the pattern gives R, G, B, so the channels are
// compared crosswise; the first mismatch stops the check with its coordinates.
void ExpectPattern(const TBitmap& image) {
  for (std::int32_t y = 0; y < image.Height(); ++y)
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const twain::TRgb c = twain::VirtualPatternRgb(x, y);
      const std::uint8_t* p = image.RowStart(y) + x * 3;
      ASSERT_EQ((std::array{p[0], p[1], p[2]}), (std::array{c.B, c.G, c.R})) << x << "," << y;
    }
}

TEST_F(ScannerTest, MemoryTransferGivesThePatternByteForByte) {
  // Acquire runs with the fixture's io and twain settings and must succeed before the image is
  // looked at.
  ASSERT_TRUE(Acquire(io, twain));
  const TBitmap& image = view.Image();
  ASSERT_EQ(image.PixelFormat(), pxRgb24);
  EXPECT_EQ(image.Width(), 400);
  EXPECT_EQ(image.Height(), 300);
  // The parameters follow the transfer: 8 bits per sample, 3 samples per pixel and the image's
  // width.
  EXPECT_EQ(io.Params.BitsPerSample, 8);
  EXPECT_EQ(io.Params.SamplesPerPixel, 3);
  EXPECT_EQ(io.Params.Width, 400);
  ExpectPattern(image);
  // The memory transfer was the one agreed.
  const auto log = twain::CapabilitySetLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "ICAP_XFERMECH ONEVALUE 2"), log.end());
}

TEST_F(ScannerTest, NativeTransferGivesTheSameBitmapForEveryPixelType) {
  struct Case {
    int PixelType;
    TPixelFormat Format;
    int BitsPerSample, SamplesPerPixel;
    bool NativeOnlySource;
  };
  // Each pixel type is acquired once by memory transfer and once natively and the two bitmaps must
  // match; the last case repeats RGB with NativeOnlySource set.
  for (const Case& k : {Case{twain::TWPT_BW, pxMono1, 1, 1, false}, Case{twain::TWPT_GRAY, pxRgb24, 8, 1, false},
                        Case{twain::TWPT_RGB, pxRgb24, 8, 3, false}, Case{twain::TWPT_RGB, pxRgb24, 8, 3, true}}) {
    SCOPED_TRACE(k.PixelType);
    twain::SetVirtualBehaviour({k.NativeOnlySource, -1, twain::hsNone});
    TTwainParams memory, native;
    TBitmap viaMemory, viaNative;
    // Both transfers go through the same steps, differing only in BufferedTransfer and in the
    // parameters and bitmap they fill.
    for (auto [params, bitmap, buffered] : {std::tuple{&memory, &viaMemory, true}, std::tuple{&native, &viaNative, false}}) {
      params->SelectSourceByName(twain::kVirtualSourceName);
      params->VisibleDialog = false;
      params->BufferedTransfer = buffered;
      params->Caps().PixelType.SetCurrent(k.PixelType);
      TImageParamsFields fields;
      ASSERT_TRUE(TwainAcquire(*params, fields, *bitmap, nullptr));
      EXPECT_EQ(fields.BitsPerSample, k.BitsPerSample);
      EXPECT_EQ(fields.SamplesPerPixel, k.SamplesPerPixel);
    }
    // Grey is expected as pxRgb24 with one sample per pixel recorded, and black-and-white as
    // pxMono1.
    EXPECT_EQ(viaMemory.PixelFormat(), k.Format);
    EXPECT_TRUE(viaMemory == viaNative);
    // In the 1-bit pattern, (0, 0) must read white and (8, 0) black, which checks the bit polarity
    // and the byte boundary at x = 8.
    if (k.PixelType == twain::TWPT_BW) {
      EXPECT_EQ(viaMemory.GetPixel(0, 0).Red, 255);
      EXPECT_EQ(viaMemory.GetPixel(8, 0).Red, 0);
    }
  }
}

TEST_F(ScannerTest, ResolutionIsRoundedFromItsFraction) {
  // 49152 / 65536 is 0.75, so the source's 299.75 dpi must round to 300, while 75 stays 75.
  twain.Caps().XResolution.SetCurrent(299 + 49152 / 65536.0);
  twain.Caps().YResolution.SetCurrent(75);
  ASSERT_TRUE(Acquire(io, twain));
  EXPECT_EQ(io.Params.DpiX, 300);
  EXPECT_EQ(io.Params.DpiY, 75);
  std::int32_t dpiX, dpiY;
  // The view must get the rounded resolution as well.
  view.Resolution(dpiX, dpiY);
  EXPECT_EQ(dpiX, 300);
}

TEST_F(ScannerTest, OnlyChangedListsAreSentAndPixelTypesAboveRgbAskForRgb) {
  // Pixel type 3 lies above RGB, which is 2 in TWAIN, so the request must go out as ICAP_PIXELTYPE
  // 2 and be stored back as the current value, with no resolution list sent.
  twain.Caps().PixelType.SetCurrent(3);
  ASSERT_TRUE(Acquire(io, twain));
  const auto log = twain::CapabilitySetLog();
  std::vector<std::string> lists;
  for (const std::string& line : log)
    if (line.find("RESOLUTION") != std::string::npos || line.find("PIXELTYPE") != std::string::npos)
      lists.push_back(line);
  EXPECT_EQ(lists, std::vector<std::string>{"ICAP_PIXELTYPE ONEVALUE 2"});
  EXPECT_EQ(twain.Caps().PixelType.Current(), 2);
}

TEST_F(ScannerTest, CancelOrAbortMidwayLeavesTheDocumentAsItWas) {
  twain.Caps().XResolution.SetCurrent(400);  // several strips
  // The virtual source is set to stop partway through the strips, and the failed acquisition must
  // leave the image equal to before.
  twain::SetVirtualBehaviour({false, 2, twain::hsNone});
  EXPECT_FALSE(Acquire(io, twain));
  EXPECT_TRUE(view.Image() == before);

  twain::SetVirtualBehaviour({});
  int reports = 0;
  // The second progress report sets Aborted; reports staying at 2 shows that no report follows the
  // abort.
  io.OnProgress = [&](void*, int) {
    if (++reports == 2) io.Aborted = true;
  };
  EXPECT_FALSE(Acquire(io, twain));
  EXPECT_EQ(reports, 2);
  EXPECT_TRUE(view.Image() == before);
  // A failed acquisition also leaves the parameters unset: Width stays 0.
  EXPECT_EQ(io.Params.Width, 0);
}

TEST_F(ScannerTest, HostileStripsEndTheTransferWithoutTouchingMemory) {
  // Each hostile strip shape, at 300 dpi, must make Acquire fail with the image unchanged.
  for (auto hostile : {twain::hsRowsPastImage, twain::hsOffsetPastImage, twain::hsColumnsPastRow,
                       twain::hsShortRows, twain::hsBytesPastBlock}) {
    SCOPED_TRACE(int(hostile));
    twain::SetVirtualBehaviour({false, -1, hostile});
    TTwainParams params;
    params.SelectSourceByName(twain::kVirtualSourceName);
    params.VisibleDialog = false;
    params.Caps().XResolution.SetCurrent(300);
    EXPECT_FALSE(Acquire(io, params));
    EXPECT_TRUE(view.Image() == before);
  }
}

TEST_F(ScannerTest, StripsOfOneBitStartAtTheirColumn) {
  TBitmap image(20, 2, pxMono1);
  const std::uint8_t block[] = {0xA0, 0x00, 0xFF, 0xFF};
  twain::TW_IMAGEMEMXFER strip{};
  // A strip 4 pixels wide and 2 rows high, placed at column 9 with 2 bytes per row.
  strip.Columns = 4, strip.Rows = 2, strip.XOffset = 9, strip.YOffset = 0, strip.BytesPerRow = 2;
  ASSERT_TRUE(CopyStrip(strip, block, sizeof block, 1, image));
  // 0xA0 sets the strip's first and third bits; shifted to columns 9 and 11 they land in image
  // byte 1, which covers columns 8 to 15, as 0x40 and 0x10, giving 0x50.
  EXPECT_EQ(image.RowStart(0)[1], 0x50);  // pixels 9 and 11 white
  for (int x = 9; x < 13; ++x) EXPECT_EQ(image.GetPixel(x, 1).Red, 255);
  strip.Rows = 3;  // one row more than the block holds at this stride
  // Three rows at a stride of 2 need 6 bytes but the block holds 4, so the copy is refused.
  EXPECT_FALSE(CopyStrip(strip, block, sizeof block, 1, image));
  // The same strip is refused with 16 in place of 1 as well.
  EXPECT_FALSE(CopyStrip(strip, block, sizeof block, 16, image));
}

TEST_F(ScannerTest, WithoutAManagerNothingHappens) {
  // With no manager installed, acquiring and selecting a source both fail, no sources are listed
  // and the image is untouched.
  InstallDataSourceManager(nullptr);
  TTwainParams params;
  params.VisibleDialog = false;
  EXPECT_FALSE(Acquire(io, params));
  EXPECT_FALSE(SelectSource(io, params));
  EXPECT_TRUE(params.SourceList().empty());
  EXPECT_TRUE(view.Image() == before);
}

}  // namespace
}  // namespace pictavo::test
