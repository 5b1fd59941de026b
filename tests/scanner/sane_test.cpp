// SANE devices as sources, through the `test` backend of a private configuration.
#include <gtest/gtest.h>

#include "formats/install.h"
#include "scanner/scanner_fixture.h"
#include "support/test_support.h"

namespace pictavo::test {
namespace {

// The two `test` devices come first, in order, and the virtual source is always offered last.
TEST_F(ScannerTest, EveryTestDeviceIsOfferedUnderItsOwnName) {
  std::vector<std::string> names;
  for (const twain::TW_IDENTITY& id : twain.SourceList()) names.emplace_back(id.ProductName);
  ASSERT_EQ(names, (std::vector<std::string>{"test:0", "test:1", twain::kVirtualSourceName}));
  EXPECT_STRNE(twain.SourceList()[0].Manufacturer, "");
  EXPECT_STRNE(twain.SourceList()[0].ProductFamily, "");
  // Four letters in any case pick the first source that begins with them.
  EXPECT_TRUE(twain.SelectSourceByName("TEST"));
  EXPECT_EQ(twain.SelectedSource(), 0);
  EXPECT_TRUE(twain.SelectSourceByName("test:1"));
  EXPECT_EQ(twain.SelectedSource(), 1);
  // A name that matches nothing returns false and leaves the earlier selection, test:1, in place.
  EXPECT_FALSE(twain.SelectSourceByName("none"));
  EXPECT_EQ(twain.SelectedSource(), 1);
}

TEST_F(ScannerTest, ColourAt75DpiCoversTheDefaultArea) {
  ASSERT_TRUE(twain.SelectSourceByName("test:0"));
  twain.Caps().XResolution.SetCurrent(75);
  twain.Caps().PixelType.SetCurrent(twain::TWPT_RGB);
  ASSERT_TRUE(Acquire(io, twain));
  // The backend's default scan area at 75 dots an inch gives these pixel counts.
  EXPECT_EQ(view.Image().Width(), 236);
  EXPECT_EQ(view.Image().Height(), 295);
  EXPECT_EQ(io.Params.SamplesPerPixel, 3);
  EXPECT_EQ(io.Params.DpiX, 75);
}

TEST_F(ScannerTest, GrayAtOneBitOfSolidBlackIsAllBlackMono) {
  ASSERT_TRUE(twain.SelectSourceByName("test:1"));
  twain.Caps().XResolution.SetCurrent(50);
  twain.Caps().PixelType.SetCurrent(twain::TWPT_BW);
  // Both buffered and native transfers are run through the same checks, so each path must give a
  // one-bit all-black page.
  for (bool buffered : {true, false}) {
    twain.BufferedTransfer = buffered;
    ASSERT_TRUE(Acquire(io, twain));
    const TBitmap& image = view.Image();
    ASSERT_EQ(image.PixelFormat(), pxMono1);
    EXPECT_EQ(io.Params.BitsPerSample, 1);
    for (std::int32_t y = 0; y < image.Height(); ++y)
      for (std::int32_t x = 0; x < image.Width(); ++x) ASSERT_EQ(image.GetPixel(x, y).Red, 0) << x << "," << y;
  }
}

// Each scan in its own process, as SANE reads its configuration once.
class SaneCliTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFormatCodecs(); }
  // The configuration is written fresh on each call and passed only to the child process, so each
  // scan reads its own test.conf.
  TBitmap Scan(const std::vector<std::string>& testConf, const std::string& twainArgs) {
    const std::string conf = WriteSaneConfig(dir.File("conf"), testConf);
    const std::string out = dir.File("scan.bmp");
    const int status = test::Run("SANE_CONFIG_DIR=" + ShellQuote(conf) + " " + PICTAVO_CLI + " acquire --source test:0 " +
                           twainArgs + " " + ShellQuote(out));
    EXPECT_EQ(status, 0);
    THeadlessView view;
    TImageIO io;
    io.SetAttachedView(&view);
    // The output is loaded only when the program succeeded, so a failed scan returns the fresh
    // view's image instead of a stale file.
    if (status == 0) io.LoadFromFile(out);
    return view.Image();
  }
  TempDir dir;
};

TEST_F(SaneCliTest, ThreePassFramesGiveTheSamePixels) {
  const std::vector<std::string> pattern{"test-picture \"Color pattern\"", "mode Color"};
  std::vector<std::string> threePass = pattern;
  threePass.push_back("three-pass true");
  // PixelType 2 is TWAIN's RGB, asking for colour; both scans differ only in the three-pass line.
  const TBitmap single = Scan(pattern, "--twain XResolution=50 --twain PixelType=2");
  const TBitmap three = Scan(threePass, "--twain XResolution=50 --twain PixelType=2");
  ASSERT_FALSE(single.Empty());
  // Equal bitmaps show the separate red, green and blue frames were merged into the same pixels as
  // one interleaved frame.
  EXPECT_TRUE(single == three);
  // The pattern has colours, so an equal result means the frames were interleaved right.
  bool coloured = false;
  // Only the middle row is checked; one pixel whose channels differ is enough.
  for (std::int32_t x = 0; x < single.Width(); ++x) {
    const TBgrTriple c = single.GetPixel(x, single.Height() / 2);
    coloured = coloured || c.Red != c.Green || c.Green != c.Blue;
  }
  EXPECT_TRUE(coloured);
}

TEST_F(SaneCliTest, HandScannerOfUnknownLengthGivesAnImage) {
  // The hand-scanner option makes the device report no fixed length, so a page must still come out
  // with positive size.
  const TBitmap image = Scan({"hand-scanner true"}, "--twain XResolution=50");
  EXPECT_GT(image.Width(), 0);
  EXPECT_GT(image.Height(), 0);
}

TEST_F(SaneCliTest, BadArgumentsAreRefused) {
  // Unknown capabilities, unparsable values, a missing source name and no output file each end
  // with status 2.
  for (const std::string args : {"--twain Nonsense=1 x.bmp", "--twain XResolution=abc x.bmp", "--source", ""})
    EXPECT_EQ(test::Run(std::string(PICTAVO_CLI) + " acquire " + args + " 2>/dev/null"), 2) << args;
  // A well-formed request for a source that does not exist ends with status 1 instead.
  EXPECT_EQ(test::Run(std::string(PICTAVO_CLI) + " acquire --source nothing-like-it x.bmp 2>/dev/null"), 1);
}

}  // namespace
}  // namespace pictavo::test
