// Files written by libtiff's tools and by ImageMagick decode to the pixels those tools
// decode.
#include <gtest/gtest.h>

#include "formats/install.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

class TiffToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTiffLzwHooks();
    if (!HaveTool("tiffcp") || !HaveTool("convert")) GTEST_SKIP() << "tiffcp or convert missing";
  }
  // A colour or black-and-white source TIFF made by ImageMagick from a pattern.
  std::string Source(bool mono) {
    const std::string ppm = dir_.File("pattern.ppm");
    WritePpm(ppm, PatternBitmap(203, 61, 7));
    const std::string tif = dir_.File(mono ? "mono.tif" : "rgb.tif");
    const std::string extra = mono ? " -threshold 50% -type bilevel -depth 1" : " -type truecolor";
    EXPECT_EQ(test::Run("convert " + ppm + extra + " -compress none " + tif), 0);
    return tif;
  }
  TempDir dir_;
};

struct TToolCase {
  const char* Options;
  bool Mono;
  int Tolerance;
};

TEST_F(TiffToolsTest, TiffcpVariantsDecodeLikeImageMagick) {
  const TToolCase cases[] = {
      {"-c none", false, 0},      {"-c lzw", false, 0},      {"-c lzw:2", false, 0},
      {"-c packbits", false, 0},  {"-c none -B", false, 0},  {"-c lzw:2 -B", false, 0},
      {"-c none -t", false, 0},   {"-c lzw -t -w 32 -l 32", false, 0},
      {"-c none -p separate", false, 0}, {"-c lzw:2 -p separate -r 7", false, 0},
      {"-c none -r 5", false, 0}, {"-c none", true, 0},      {"-c packbits", true, 0},
      {"-c lzw", true, 0},        {"-c g3", true, 0},        {"-c g3:2d", true, 0},
      {"-c g3:2d:fill", true, 0}, {"-c g4", true, 0},        {"-c g4 -B -r 9", true, 0},
      {"-c g4 -f lsb2msb", true, 0}, {"-c none -t -w 64 -l 16", true, 0},
  };
  for (const TToolCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string src = Source(c.Mono);
    const std::string out = dir_.File("out.tif");
    ASSERT_EQ(test::Run("tiffcp " + std::string(c.Options) + " " + src + " " + out), 0);
    TTiffRead r;
    ReadTiff(out, r);
    EXPECT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    EXPECT_EQ(DifferingPixels(r.Bitmap, ToolDecode(out), c.Tolerance), 0);
  }
}

}  // namespace
}  // namespace pictavo::test
