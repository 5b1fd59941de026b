/*
 * Tests the JPEG reader, mostly against the libjpeg command-line tools. Files made by cjpeg with
 * various options are loaded through TJpegHarness, whose IO object fills Params and the harness
 * bitmap, and the pixels must equal djpeg's output exactly. Other tests build files with our own
 * writer and then edit header bytes, cut the files short or corrupt a table. A failed load must
 * show as Aborted with a reason rather than as an exception, and an OnProgress callback can stop a
 * load by setting Aborted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/jpeg.h"
#include "jpeg_test_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::ReadFileBytes;
using test::ShellQuote;
using test::TempDir;
using test::TJpegHarness;
using test::WriteFileBytes;

// A picture made by cjpeg from our pattern with the given options.
std::string MakeJpeg(const TempDir& dir, const std::string& name, const std::string& cjpegOptions,
                     std::int32_t width = 61, std::int32_t height = 37) {
  const std::string ppm = dir.File(name + ".ppm");
  const std::string jpg = dir.File(name + ".jpg");
  // The pattern seed 7 and the default 61 x 37 size, which is not a multiple of 8, give partial
  // blocks at the right and bottom edges.
  test::WritePpm(ppm, test::PatternBitmap(width, height, 7));
  EXPECT_EQ(test::Run("cjpeg " + cjpegOptions + " -outfile " + ShellQuote(jpg) + " " + ShellQuote(ppm)), 0);
  return jpg;
}

TBitmap Djpeg(const TempDir& dir, const std::string& jpg, const std::string& options) {
  // Every call writes the same djpeg.ppm, so its contents are read into the returned bitmap before
  // any later call overwrites it.
  const std::string out = dir.File("djpeg.ppm");
  EXPECT_EQ(test::Run("djpeg -ppm " + options + " -outfile " + ShellQuote(out) + " " + ShellQuote(jpg)), 0);
  TBitmap bmp;
  EXPECT_TRUE(test::ReadPpm(out, bmp));
  return bmp;
}

TEST(JpegDecode, MatchesDjpegForEveryColourSpaceSamplingAndDctMethod) {
  PICTAVO_REQUIRE_TOOL("cjpeg");
  PICTAVO_REQUIRE_TOOL("djpeg");
  struct Case {
    const char* cjpeg;
    std::uint8_t dct;
    const char* djpegDct;
    std::uint8_t colorSpace;
  };
  // dct 0, 1 and 2 are paired with djpeg's int, fast and float methods. The grayscale case asks
  // djpeg for RGB output because the loader is expected to report three samples per pixel for it
  // too.
  const Case cases[] = {
      {"-quality 85", 0, "-dct int", jcYCbCr},
      {"-quality 85 -sample 1x1", 1, "-dct fast", jcYCbCr},
      {"-quality 60 -sample 2x1", 2, "-dct float", jcYCbCr},
      {"-quality 90 -progressive", 0, "-dct int", jcYCbCr},
      {"-quality 90 -restart 1", 0, "-dct int", jcYCbCr},
      {"-quality 80 -grayscale", 0, "-dct int -rgb", jcGrayScale},
      {"-quality 80 -rgb", 0, "-dct int", jcRgb},
      {"-quality 95 -rgb -progressive", 1, "-dct fast", jcRgb},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cjpeg);
    const std::string jpg = MakeJpeg(dir, "in", c.cjpeg);
    TJpegHarness h;
    h.IO.Params.JpegDctMethod = c.dct;
    h.IO.LoadFromFile(jpg);
    ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    EXPECT_EQ(h.IO.Params.JpegColorSpace, c.colorSpace);
    EXPECT_EQ(h.IO.Params.BitsPerSample, 8);
    EXPECT_EQ(h.IO.Params.SamplesPerPixel, 3);
    EXPECT_EQ(h.IO.Params.JpegWarningCount, 0);
    // The comparison is exact, not within a tolerance, so the decode must match djpeg byte for
    // byte with the chosen DCT method.
    EXPECT_TRUE(h.Bitmap == Djpeg(dir, jpg, c.djpegDct));
  }
}

TEST(JpegDecode, ScaledDecodeMatchesDjpegAndAutomaticScaleCoversTheWantedSize) {
  PICTAVO_REQUIRE_TOOL("cjpeg");
  PICTAVO_REQUIRE_TOOL("djpeg");
  TempDir dir;
  const std::string jpg = MakeJpeg(dir, "big", "-quality 75", 1600, 1200);
  for (std::uint8_t scale : {2, 3, 4}) {
    TJpegHarness h;
    h.IO.Params.JpegScale = scale;
    h.IO.LoadFromFile(jpg);
    ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    // JpegScale 2, 3 and 4 mean 1/2, 1/4 and 1/8, so the 1600 x 1200 file decodes at 800 x 600,
    // 400 x 300 and 200 x 150.
    const int denom = 1 << (scale - 1);
    EXPECT_EQ(h.IO.Params.JpegScaleUsed, denom);
    EXPECT_TRUE(h.Bitmap == Djpeg(dir, jpg, "-scale 1/" + std::to_string(denom))) << "scale " << int(scale);
  }
  struct Auto {
    std::int32_t wanted;
    std::int32_t width, height, used;
  };
  // With JpegScale 0 the reader picks the largest reduction whose result still covers the wanted
  // size. For 100, 1/8 gives 200 x 150. For 500, 1/4 would give 400 x 300, which is too small, so
  // 1/2 is used. 2000 exceeds the picture and 0 asks for nothing, and both leave full size.
  for (const Auto& a : {Auto{100, 200, 150, 8}, Auto{500, 800, 600, 2}, Auto{2000, 1600, 1200, 1},
                        Auto{0, 1600, 1200, 1}}) {
    TJpegHarness h;
    h.IO.Params.JpegScale = 0;
    h.IO.Params.Width = a.wanted;
    h.IO.Params.Height = a.wanted;
    // Only the header is read here; Width, Height and JpegScaleUsed report the size the decode
    // would produce.
    h.IO.ReadParamsFromFile(jpg);
    EXPECT_EQ(h.IO.Params.Width, a.width) << a.wanted;
    EXPECT_EQ(h.IO.Params.Height, a.height) << a.wanted;
    EXPECT_EQ(h.IO.Params.JpegScaleUsed, a.used) << a.wanted;
  }
}

TEST(JpegDecode, StartIsSearchedWithinTheFirstHundredBytes) {
  TJpegHarness writer;
  writer.Bitmap = test::PatternBitmap(16, 8);
  TMemoryStream jpeg;
  writer.IO.SaveToStreamOfType(jpeg, ftJpeg);
  ASSERT_FALSE(writer.IO.Aborted);
  // Up to 99 junk bytes before the start marker still load. At 100 bytes the marker lies outside
  // the search window and the load aborts.
  for (std::size_t junk : {std::size_t(0), std::size_t(99), std::size_t(100)}) {
    std::vector<std::uint8_t> data(junk, 0x42);
    data.insert(data.end(), jpeg.Data().begin(), jpeg.Data().end());
    TMemoryStream s(data);
    TJpegHarness h;
    h.IO.LoadFromStreamOfType(s, ftJpeg);
    EXPECT_EQ(h.IO.Aborted, junk >= 100) << junk;
    if (junk < 100) {
      EXPECT_EQ(h.Bitmap.Width(), 16);
    }
  }
}

TEST(JpegDecode, ResolutionFromTheJfifDensity) {
  TJpegHarness writer;
  writer.Bitmap = test::PatternBitmap(8, 8);
  TMemoryStream jpeg;
  writer.IO.SaveToStreamOfType(jpeg, ftJpeg);
  std::vector<std::uint8_t> bytes = jpeg.Data();
  // Our writer puts the JFIF APP0 first, so the unit byte is at offset 13 and the X and Y
  // densities, big-endian, at 14 and 16.
  ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
  struct Case {
    std::uint8_t unit;
    std::uint16_t density;
    std::int32_t dpi;
  };
  // Unit 2 is dots per centimetre: 118 x 2.54 = 299.72, truncated to 299. Unit 1 is taken as is,
  // unit 0 also copies the raw density, and unit 3 is unknown, so the preset 77 survives.
  for (const Case& c : {Case{2, 118, 299}, Case{1, 300, 300}, Case{0, 5, 5}, Case{3, 300, 77}}) {
    bytes[13] = c.unit;
    bytes[14] = bytes[16] = std::uint8_t(c.density >> 8);
    bytes[15] = bytes[17] = std::uint8_t(c.density);
    TMemoryStream s(bytes);
    TJpegHarness h;
    h.IO.Params.DpiX = h.IO.Params.DpiY = 77;  // an unknown unit keeps what was there
    h.IO.LoadFromStreamOfType(s, ftJpeg);
    EXPECT_EQ(h.IO.Params.DpiX, c.dpi) << int(c.unit);
    EXPECT_EQ(h.IO.Params.DpiY, c.dpi) << int(c.unit);
  }
}

TEST(JpegDecode, GrayscaleLoadsAsEqualBytes) {
  TJpegHarness writer;
  writer.Bitmap = test::PatternBitmap(20, 10);
  writer.IO.Params.JpegColorSpace = jcGrayScale;
  TMemoryStream jpeg;
  writer.IO.SaveToStreamOfType(jpeg, ftJpeg);
  jpeg.Seek(0);
  TJpegHarness h;
  h.IO.LoadFromStreamOfType(jpeg, ftJpeg);
  ASSERT_FALSE(h.IO.Aborted);
  EXPECT_EQ(h.IO.Params.JpegColorSpace, jcGrayScale);
  for (std::int32_t y = 0; y < 10; ++y)
    for (std::int32_t x = 0; x < 20; ++x) {
      // The single gray sample must be copied to all three channels of the bitmap.
      const TBgrTriple p = h.Bitmap.GetPixel(x, y);
      EXPECT_TRUE(p.Red == p.Green && p.Green == p.Blue);
    }
}

std::vector<std::uint8_t> SavedJpeg(std::int32_t width, std::int32_t height, bool progressive) {
  TJpegHarness writer;
  writer.Bitmap = test::PatternBitmap(width, height);
  writer.IO.Params.JpegProgressive = progressive;
  writer.IO.Params.JpegQuality = 90;
  TMemoryStream jpeg;
  writer.IO.SaveToStreamOfType(jpeg, ftJpeg);
  return jpeg.Data();
}

TEST(JpegDecode, TruncatedDataFailsAndKeepsTheRowsDecodedBefore) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "sequential");
    std::vector<std::uint8_t> bytes = SavedJpeg(64, 256, progressive);
    TMemoryStream whole(bytes);
    TJpegHarness full;
    full.IO.LoadFromStreamOfType(whole, ftJpeg);
    // Keeping two thirds of the data cuts the scan part-way, so the load must fail with
    // "truncated" in the reason.
    bytes.resize(bytes.size() * 2 / 3);
    TMemoryStream s(bytes);
    TJpegHarness h;
    h.IO.LoadFromStreamOfType(s, ftJpeg);
    EXPECT_TRUE(h.IO.Aborted);
    EXPECT_NE(h.IO.AbortReason.find("truncated"), std::string::npos) << h.IO.AbortReason;
    // Only the sequential file is checked for partial content: its first row must match the full
    // decode, and its last row, which is never reached, must stay black.
    if (!progressive) {
      EXPECT_EQ(std::memcmp(h.Bitmap.RowStart(0), full.Bitmap.RowStart(0), 64 * 3), 0);
      EXPECT_EQ(h.Bitmap.GetPixel(10, 255), (TBgrTriple{0, 0, 0})) << "rows after the cut stay black";
    }
  }
  // Only the end-of-image marker missing: every pixel is there, so it is a warning.
  for (bool progressive : {false, true}) {
    std::vector<std::uint8_t> bytes = SavedJpeg(64, 64, progressive);
    // The last two bytes are the end-of-image marker. Without them every pixel is still decoded,
    // so the load succeeds with exactly one warning.
    bytes.resize(bytes.size() - 2);
    TMemoryStream s(bytes);
    TJpegHarness h;
    h.IO.LoadFromStreamOfType(s, ftJpeg);
    EXPECT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    EXPECT_EQ(h.IO.Params.JpegWarningCount, 1);
    EXPECT_NE(h.IO.Params.JpegWarningCode, 0);
  }
}

TEST(JpegDecode, DamagedInputSetsAbortedWithoutThrowing) {
  const std::vector<std::uint8_t> good = SavedJpeg(32, 32, false);
  // The inputs are an empty buffer, a start marker with a dangling byte, and an APP0 with an empty
  // payload followed at once by the end marker, so no frame ever appears. The last is the first
  // 200 bytes of a good file.
  std::vector<std::vector<std::uint8_t>> inputs = {
      {},
      {0xFF, 0xD8, 0xFF},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9},
      std::vector<std::uint8_t>(good.begin(), good.begin() + 200),
  };
  std::vector<std::uint8_t> badHuffman = good;
  for (std::size_t i = 0; i < badHuffman.size(); ++i)
    if (badHuffman[i] == 0xFF && badHuffman[i + 1] == 0xC4) {
      badHuffman[i + 5] = 0xFF;  // code counts no Huffman table can have
      break;
    }
  inputs.push_back(badHuffman);
  for (const auto& input : inputs) {
    TMemoryStream s(input);
    TJpegHarness h;
    // Damage found inside the library must become Aborted with a non-empty reason, never a thrown
    // exception.
    EXPECT_NO_THROW(h.IO.LoadFromStreamOfType(s, ftJpeg));
    EXPECT_TRUE(h.IO.Aborted) << input.size();
    EXPECT_FALSE(h.IO.AbortReason.empty());
  }
}

TEST(JpegDecode, ReadingStopsWhenAbortedThroughProgress) {
  const std::vector<std::uint8_t> bytes = SavedJpeg(16, 64, false);
  TMemoryStream s(bytes);
  TJpegHarness h;
  int calls = 0;
  h.IO.OnProgress = [&](void*, int percent) {
    ++calls;
    // Setting Aborted from the callback is how a caller stops a load. The test requires exactly 32
    // calls, so the call that first reports 50 percent or more must be the last one.
    if (percent >= 50) h.IO.Aborted = true;
  };
  h.IO.LoadFromStreamOfType(s, ftJpeg);
  EXPECT_TRUE(h.IO.Aborted);
  EXPECT_EQ(calls, 32);
}

}  // namespace
}  // namespace pictavo
