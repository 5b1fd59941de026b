// Files written by libtiff's tools and by ImageMagick decode to the pixels those tools
// decode.
#include <gtest/gtest.h>

#include "formats/fax_encode.h"
#include "formats/install.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

class TiffToolsTest : public ::testing::Test {
 protected:
  // The LZW hooks are installed before the tool check. If tiffcp or convert is missing, the whole
  // test body is skipped.
  void SetUp() override {
    InstallTiffLzwHooks();
    if (!HaveTool("tiffcp") || !HaveTool("convert")) GTEST_SKIP() << "tiffcp or convert missing";
  }
  // A colour or black-and-white source TIFF made by ImageMagick from a pattern.
  std::string Source(bool mono) {
    // Each call rewrites the same 203 x 61 pattern and, per mode, the same TIFF. Mono mode
    // thresholds the pattern to one bit, and the source is left uncompressed so tiffcp does all
    // the encoding.
    const std::string ppm = dir_.File("pattern.ppm");
    WritePpm(ppm, PatternBitmap(203, 61, 7));
    const std::string tif = dir_.File(mono ? "mono.tif" : "rgb.tif");
    const std::string extra = mono ? " -threshold 50% -type bilevel -depth 1" : " -type truecolor";
    EXPECT_EQ(test::Run("convert " + ppm + extra + " -compress none " + tif), 0);
    return tif;
  }
  TempDir dir_;
};

// One tiffcp run: the options passed verbatim, whether the source is bilevel, and the per-channel
// tolerance for DifferingPixels.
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
      {"-c none -f lsb2msb", true, 0}, {"-c packbits -f lsb2msb", true, 0},
      {"-c none -t -w 32 -l 16 -p separate", false, 0}, {"-c zip:2 -t -w 16 -l 32 -p separate", false, 0},
      {"-c jpeg -r 16", false, 0}, {"-c jpeg:r -r 8", false, 0}, {"-c jpeg -t -w 32 -l 32", false, 0},
      {"-c jpeg -r 64", false, 0},
      // Reversed bit order applies to the stored bytes of every depth and compression
      // but fax and JPEG.
      {"-c none -f lsb2msb", false, 0}, {"-c packbits -f lsb2msb", false, 0}, {"-c lzw:2 -f lsb2msb", false, 0},
      {"-c zip:2 -f lsb2msb -t", false, 0}, {"-c jpeg -f lsb2msb -r 16", false, 0}, {"-c lzw -f lsb2msb", true, 0},
  };
  // Each case copies a fresh source into the same out.tif. The reader's pixels are then compared
  // with ImageMagick's decode of that very file, so even lossy JPEG cases must differ by zero.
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

namespace pictavo::test {
namespace {

TEST(TiffImageMagickTest, FilesWrittenByImageMagickDecodeLikeItsOwnDecode) {
  PICTAVO_REQUIRE_TOOL("convert");
  InstallTiffLzwHooks();
  TempDir dir;
  // One 57 x 23 pattern is converted under each option set into the same im.tif. The reader must
  // match ImageMagick's own decode within the case's tolerance.
  WritePpm(dir.File("p.ppm"), PatternBitmap(57, 23, 11));
  const struct {
    const char* Options;
    // 16-bit samples and palette entries keep their high byte where ImageMagick rounds.
    int Tolerance;
  } cases[] = {
      {"-type truecolor -depth 8 -compress none", 0}, {"-type truecolor -depth 8 -compress lzw", 0},
      {"-type truecolor -depth 8 -compress rle", 0},  {"-type grayscale -depth 8 -compress lzw", 0},
      {"-type grayscale -depth 16 -compress none", 1}, {"-type truecolor -depth 16 -compress none", 1},
      {"-colors 13 -type palette -compress lzw", 1},  {"-threshold 50% -type bilevel -compress group4", 0},
      {"-colors 2 -type palette -depth 1 -compress none", 1}, {"-type truecolor -depth 8 -compress jpeg", 0},
      {"-type grayscale -depth 4 -compress none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string out = dir.File("im.tif");
    ASSERT_EQ(test::Run("convert " + dir.File("p.ppm") + " " + c.Options + " " + out), 0);
    TTiffRead r;
    ReadTiff(out, r);
    EXPECT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    EXPECT_EQ(DifferingPixels(r.Bitmap, ToolDecode(out), c.Tolerance), 0);
  }
}

// Two uncompressed pages of different sizes are joined by tiffcp with LZW. Index 1 must give the
// 11 x 30 page exactly, and both the reader's count and CountTiffImages must report 2.
TEST(TiffMultiPageTest, EachPageOfATiffcpMultiPageFileReadsByIndex) {
  PICTAVO_REQUIRE_TOOL("tiffcp");
  PICTAVO_REQUIRE_TOOL("convert");
  InstallTiffLzwHooks();
  TempDir dir;
  WritePpm(dir.File("a.ppm"), PatternBitmap(20, 9, 1));
  WritePpm(dir.File("b.ppm"), PatternBitmap(11, 30, 2));
  ASSERT_EQ(test::Run("convert " + dir.File("a.ppm") + " -compress none " + dir.File("a.tif")), 0);
  ASSERT_EQ(test::Run("convert " + dir.File("b.ppm") + " -compress none " + dir.File("b.tif")), 0);
  const std::string multi = dir.File("multi.tif");
  ASSERT_EQ(test::Run("tiffcp -c lzw " + dir.File("a.tif") + " " + dir.File("b.tif") + " " + multi), 0);
  TTiffRead second;
  second.Params.TiffImageIndex = 1;
  ReadTiff(multi, second);
  EXPECT_FALSE(second.Progress.Aborted) << second.Progress.Reason;
  EXPECT_EQ(second.Params.TiffImageCount, 2);
  EXPECT_EQ(CountTiffImages(multi), 2);
  EXPECT_EQ(DifferingPixels(second.Bitmap, PatternBitmap(11, 30, 2)), 0);
}

TEST(TiffOldJpegTest, InterchangeStreamDecodesLikeDjpeg) {
  PICTAVO_REQUIRE_TOOL("cjpeg");
  PICTAVO_REQUIRE_TOOL("djpeg");
  TempDir dir;
  WritePpm(dir.File("in.ppm"), PatternBitmap(33, 17, 4));
  ASSERT_EQ(test::Run("cjpeg -quality 80 " + dir.File("in.ppm") + " > " + dir.File("in.jpg")), 0);
  ASSERT_EQ(test::Run("djpeg -dct int " + dir.File("in.jpg") + " > " + dir.File("ref.ppm")), 0);
  const std::vector<std::uint8_t> jpeg = ReadFileBytes(dir.File("in.jpg"));
  TTiffBuilder b;
  const std::uint32_t at = b.Data(jpeg);
  // A whole JPEG file is embedded and pointed at by tags 513 and 514, with compression 6,
  // photometric 6 and no strip tags. The result must match djpeg's integer-DCT decode exactly, and
  // the requested mask must take the image size.
  b.Long(256, {33}).Long(257, {17}).Short(258, {8, 8, 8}).Short(259, {6}).Short(262, {6}).Short(277, {3});
  b.Long(513, {at}).Long(514, {std::uint32_t(jpeg.size())});
  TTiffRead r;
  ReadTiffBytes(b.Bytes(), r, true);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  EXPECT_EQ(r.Params.TiffCompression, tcOldJpeg);
  TBitmap ref;
  ASSERT_TRUE(ReadPpm(dir.File("ref.ppm"), ref));
  EXPECT_EQ(DifferingPixels(r.Bitmap, ref), 0);
  EXPECT_TRUE(r.Mask.SameSize(33, 17));
}

TEST(TiffFaxToolTest, Fax2tiffOutputOfOurRawGroup3DataDecodesToThePage) {
  PICTAVO_REQUIRE_TOOL("fax2tiff");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  // A page of 1728-pixel rows coded here as a fax machine would send it.
  TBitmap page(1728, 40, pxMono1);
  page.Fill(clWhite);
  // Dots start at column (y * 37) % 200 and repeat every 97 + y pixels. The zero triple set there
  // is black on the white page.
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = (y * 37) % 200; x < 1728; x += 97 + y) page.SetPixel(x, y, {});
  TFaxEncoder encoder(feGroup3OneD, 1728);
  std::vector<std::uint8_t> raw, row(216);
  for (std::int32_t y = 0; y < 40; ++y) {
    // 1728 pixels make 216 bytes per row. Each byte is inverted because set bits in pxMono1 are
    // white, while the encoder takes 1 for black.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(~page.RowStart(y)[i]);
    encoder.EncodeRow(row.data(), raw);
  }
  encoder.Finish(raw);
  WriteFileBytes(dir.File("page.g3"), raw);
  // Each option set wraps the same raw data. fax2tiff's combined output must not contain "bad",
  // and the page must match both the drawn bitmap and ImageMagick's decode.
  for (const char* options : {"-1 -7 -5", "-1 -7 -6", "-1 -8", "-1 -7 -5 -p", "-1 -7 -6 -p"}) {
    SCOPED_TRACE(options);
    const std::string out = dir.File("fax.tif");
    std::string messages;
    ASSERT_EQ(test::Run("fax2tiff -M " + std::string(options) + " -o " + out + " " + dir.File("page.g3") + " 2>&1", &messages), 0);
    EXPECT_EQ(messages.find("bad"), std::string::npos) << messages;
    TTiffRead r;
    ReadTiff(out, r);
    EXPECT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    EXPECT_EQ(DifferingPixels(r.Bitmap, page), 0);
    EXPECT_EQ(DifferingPixels(r.Bitmap, ToolDecode(out)), 0);
  }
}

}  // namespace
}  // namespace pictavo::test
