// The TIFF variants that libtiff's tools and ImageMagick write beyond the baseline
// (Deflate, predictors, sample formats, odd depths, extra samples) decode to the pixels
// and alpha those tools decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/install.h"
#include "formats/tiff_tags.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

// The alpha of the first image as ImageMagick decodes it, one byte a pixel.
std::vector<std::uint8_t> ToolAlpha(const std::string& path) {
  const std::string pgm = path + ".alpha.pgm";
  EXPECT_EQ(Run("convert " + ShellQuote(path + "[0]") + " -alpha extract -depth 8 " + ShellQuote("pgm:" + pgm)), 0);
  const std::vector<std::uint8_t> bytes = ReadFileBytes(pgm);
  // ImageMagick writes "P5\n<w> <h>\n255\n" and then the samples.
  std::size_t at = 0;
  for (int lines = 0; lines < 3 && at < bytes.size(); ++at)
    if (bytes[at] == '\n') ++lines;
  return std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(at), bytes.end());
}

std::int64_t DifferingAlpha(const TImageMask& mask, const std::vector<std::uint8_t>& ref, std::int32_t w, std::int32_t h) {
  if (ref.size() != std::size_t(w) * h) return -1;
  std::int64_t n = 0;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) n += mask.Row(y)[x] != ref[std::size_t(y) * w + x];
  return n;
}

struct TVariant {
  const char* Make;  // a command with IN and OUT standing for the files
  int Tolerance;
  bool Alpha;
};

class TiffVariantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTiffLzwHooks();
    if (!HaveTool("tiffcp") || !HaveTool("convert")) GTEST_SKIP() << "tiffcp or convert missing";
    WritePpm(dir_.File("p.ppm"), PatternBitmap(57, 23, 5));
    // A source with an alpha that varies across the image.
    ASSERT_EQ(test::Run("convert -size 57x23 gradient: " + dir_.File("a.pgm")), 0);
    ASSERT_EQ(test::Run("convert " + dir_.File("p.ppm") + " -compress none " + dir_.File("p.tif")), 0);
    ASSERT_EQ(test::Run("convert " + dir_.File("p.ppm") + " " + dir_.File("a.pgm") +
                  " -compose copyopacity -composite -compress none " + dir_.File("pa.tif")),
              0);
  }
  void Check(const TVariant& v) {
    std::string cmd = v.Make;
    const std::string out = dir_.File("out.tif");
    for (std::size_t at; (at = cmd.find("IN")) != std::string::npos;) cmd.replace(at, 2, dir_.File(""));
    for (std::size_t at; (at = cmd.find("OUT")) != std::string::npos;) cmd.replace(at, 3, out);
    SCOPED_TRACE(cmd);
    // ImageMagick warns about the predictor tag of float files and exits with 1 although
    // the file is whole, so the file itself is the check.
    ASSERT_EQ(test::Run("rm -f " + out + "; " + cmd + " 2>/dev/null; test -s " + out), 0);
    TTiffRead r;
    ReadTiff(out, r, true);
    ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    EXPECT_EQ(DifferingPixels(r.Bitmap, ToolDecode(out), v.Tolerance), 0);
    if (v.Alpha) {
      EXPECT_EQ(DifferingAlpha(r.Mask, ToolAlpha(out), 57, 23), 0);
    }
  }
  TempDir dir_;
};

TEST_F(TiffVariantsTest, DeflateAndPredictorsFromTiffcp) {
  const TVariant cases[] = {
      {"tiffcp -c zip INp.tif OUT", 0, false},
      {"tiffcp -c zip:2 INp.tif OUT", 0, false},
      {"tiffcp -c zip:2 -B INp.tif OUT", 0, false},
      {"tiffcp -c zip:2 -t -w 32 -l 16 INp.tif OUT", 0, false},
      {"tiffcp -c zip:2 -p separate -r 5 INp.tif OUT", 0, false},
      {"tiffcp -c zip:2 INpa.tif OUT", 0, true},
      {"tiffcp -8 -c none INp.tif OUT", 0, false},
      {"tiffcp -8 -c zip:2 -B -r 3 INp.tif OUT", 0, false},
      {"tiffcp -8 -c lzw -t -w 16 -l 16 INpa.tif OUT", 0, true},
      {"convert INp.ppm -depth 16 -compress zip -define tiff:predictor=2 OUT", 1, false},
      {"convert INp.ppm -depth 16 -compress zip -define tiff:predictor=2 -endian MSB OUT", 1, false},
      {"convert INp.ppm -type grayscale -compress zip -define tiff:predictor=2 OUT", 0, false},
  };
  for (const TVariant& v : cases) Check(v);
}

TEST_F(TiffVariantsTest, FloatAndSignedSampleFormats) {
  const TVariant cases[] = {
      {"convert INp.ppm -define quantum:format=floating-point -depth 32 -compress none OUT", 1, false},
      {"convert INp.ppm -define quantum:format=floating-point -depth 16 -compress none OUT", 1, false},
      {"convert INp.ppm -define quantum:format=floating-point -depth 64 -compress none OUT", 1, false},
      {"convert INp.ppm -define quantum:format=floating-point -depth 32 -compress zip "
       "-define tiff:predictor=3 OUT", 1, false},
      {"convert INp.ppm -define quantum:format=floating-point -depth 32 -endian MSB -compress zip "
       "-define tiff:predictor=3 OUT", 1, false},
      {"convert INp.ppm -define quantum:format=floating-point -depth 32 -interlace plane OUT", 1, false},
      {"convert INp.ppm -type grayscale -define quantum:format=signed -depth 16 OUT", 1, false},
  };
  for (const TVariant& v : cases) Check(v);
}

// ImageMagick reads its own signed bytes as unsigned ones, so bytes are checked here: the
// signed values in order onto the full range, -128 black and 127 white.
TEST(TiffSignedBytesTest, SignedBytesMapInOrder) {
  TTiffBuilder b;
  b.Strip(4, 1, 8, 1, 1, {0x80, 0xFF, 0x00, 0x7F}).Short(tgSampleFormat, {2});
  TTiffRead r;
  ReadTiffBytes(b.Bytes(), r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  const std::uint8_t expected[] = {0, 127, 128, 255};
  for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(r.Bitmap.GetPixel(x, 0).Red, expected[x]) << x;
}

// A directory that points past the end of the file ends the chain there; the image before
// it still reads, and only asking for the damaged one gives the reason.
TEST(TiffDamagedChainTest, EarlierImageReadsDespiteALaterBadDirectory) {
  TTiffBuilder b;
  b.Strip(2, 1, 8, 1, 1, {10, 200});
  std::vector<std::uint8_t> bytes = b.Bytes();
  for (std::size_t i = bytes.size() - 4; i < bytes.size(); ++i) bytes[i] = 0xF0;
  TTiffRead first;
  ReadTiffBytes(bytes, first);
  ASSERT_FALSE(first.Progress.Aborted) << first.Progress.Reason;
  EXPECT_EQ(first.Count, 1);
  EXPECT_EQ(first.Bitmap.GetPixel(1, 0).Red, 200);
  TTiffRead second;
  second.Params.TiffImageIndex = 1;
  ReadTiffBytes(bytes, second);
  EXPECT_TRUE(second.Progress.Aborted);
  EXPECT_EQ(second.Progress.Reason, "image directory offset past the end of the file");
}

// Floats outside 0..1, infinities and NaN clamp without undefined conversions.
TEST(TiffFloatEdgesTest, OutOfRangeFloatsClamp) {
  const float values[] = {0.5f, 2.0f, -1.0f, INFINITY, -INFINITY, NAN};
  std::vector<std::uint8_t> data(sizeof values);
  std::memcpy(data.data(), values, sizeof values);
  TTiffBuilder b;
  b.Strip(6, 1, 32, 1, 1, data).Short(tgSampleFormat, {3});
  TTiffRead r;
  ReadTiffBytes(b.Bytes(), r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  const std::uint8_t expected[] = {128, 255, 0, 255, 0, 0};
  for (std::int32_t x = 0; x < 6; ++x) EXPECT_EQ(r.Bitmap.GetPixel(x, 0).Red, expected[x]) << x;
}

// What is still refused says what it is.
TEST(TiffRefusalTest, UnsupportedSampleFormatsNameThemselves) {
  const struct {
    std::uint16_t Bits, Format;
    const char* Reason;
  } cases[] = {
      {32, 2, "signed integer samples of 32 bits are not supported"},
      {32, 1, "32-bit integer samples are not supported"},
      {8, 3, "floating-point samples of 8 bits are not supported"},
      {8, 5, "sample format 5 is not supported"},
  };
  for (const auto& c : cases) {
    TTiffBuilder b;
    b.Strip(1, 1, c.Bits, 1, 1, std::vector<std::uint8_t>(c.Bits / 8, 0)).Short(tgSampleFormat, {c.Format});
    TTiffRead r;
    ReadTiffBytes(b.Bytes(), r);
    EXPECT_TRUE(r.Progress.Aborted);
    EXPECT_EQ(r.Progress.Reason, c.Reason);
  }
}

TEST_F(TiffVariantsTest, DepthsBetweenTheByteSizes) {
  const TVariant cases[] = {
      {"convert INp.ppm -type grayscale -depth 2 -compress none OUT", 0, false},
      {"convert INp.ppm -type grayscale -depth 4 -compress none OUT", 0, false},
      {"convert INp.ppm -type grayscale -depth 12 -compress none OUT", 1, false},
      {"convert INp.ppm -type grayscale -depth 10 -compress lzw OUT", 1, false},
      {"convert INp.ppm -type truecolor -depth 12 -compress none OUT", 1, false},
      {"convert INp.ppm -type truecolor -depth 4 -compress none OUT", 0, false},
      {"convert INp.ppm -type truecolor -depth 5 -compress none OUT", 1, false},
      {"convert INp.ppm -type grayscale -depth 4 INg4.tif && tiffcp -f lsb2msb -c packbits INg4.tif OUT", 0, false},
      {"convert INp.ppm -type grayscale -depth 12 INg12.tif && tiffcp -f lsb2msb INg12.tif OUT", 1, false},
  };
  for (const TVariant& v : cases) Check(v);
}

TEST_F(TiffVariantsTest, AlphaCmykAndExtraSamples) {
  const TVariant cases[] = {
      {"convert INpa.tif -type grayscalealpha -compress none OUT", 0, true},
      {"convert INpa.tif -type grayscalealpha -depth 16 -compress none OUT", 1, true},
      {"convert INpa.tif -define tiff:alpha=associated -compress none OUT", 1, true},
      {"convert INpa.tif -depth 16 -compress zip OUT", 1, true},
      {"convert INp.ppm -colorspace cmyk -depth 16 -compress none OUT", 1, false},
      {"convert INpa.tif -colorspace cmyk -compress none OUT", 0, true},
  };
  for (const TVariant& v : cases) Check(v);
}

}  // namespace
}  // namespace pictavo::test
