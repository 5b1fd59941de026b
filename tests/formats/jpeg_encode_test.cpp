/*
 * Tests the JPEG writer. Each encoder option in TImageParams is set on a TJpegHarness and the
 * picture is saved; djpeg must then decode our file and cjpeg's file, made with the matching
 * option, to identical pixels. Other tests read the JFIF density back from the written bytes and
 * pull raw CMYK samples straight from the library. The last test makes sure that write failures
 * and library errors reach the caller.
 */
#include <gtest/gtest.h>

#include "formats/jpeg.h"
#include "formats/jpeg_glue.h"
#include "jpeg_test_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::ShellQuote;
using test::TempDir;
using test::TJpegHarness;

TBitmap DecodeWithDjpeg(const TempDir& dir, const std::string& jpg) {
  const std::string out = dir.File("decoded.ppm");
  // -rgb makes djpeg expand grayscale output to three channels, so gray files compare like colour
  // ones. The output name is reused, so each result is read into the returned bitmap before the
  // next run.
  EXPECT_EQ(test::Run("djpeg -rgb -ppm -outfile " + ShellQuote(out) + " " + ShellQuote(jpg)), 0);
  TBitmap bmp;
  EXPECT_TRUE(test::ReadPpm(out, bmp));
  return bmp;
}

// Every encoder setting must reach the library as cjpeg's matching option does: the two
// files then hold the same compressed picture.
TEST(JpegEncode, SettingsProduceWhatCjpegProducesWithTheSameOptions) {
  PICTAVO_REQUIRE_TOOL("cjpeg");
  PICTAVO_REQUIRE_TOOL("djpeg");
  struct Case {
    const char* cjpeg;
    void (*set)(TImageParams&);
  };
  const Case cases[] = {
      {"-quality 50", [](TImageParams&) {}},
      {"-quality 93", [](TImageParams& p) { p.JpegQuality = 93; }},
      {"-quality 70 -dct fast", [](TImageParams& p) { p.JpegQuality = 70; p.JpegDctMethod = 1; }},
      {"-quality 70 -dct float", [](TImageParams& p) { p.JpegQuality = 70; p.JpegDctMethod = 2; }},
      {"-quality 50 -optimize", [](TImageParams& p) { p.JpegOptimalHuffman = true; }},
      {"-quality 50 -smooth 40", [](TImageParams& p) { p.JpegSmoothing = 40; }},
      {"-quality 50 -progressive", [](TImageParams& p) { p.JpegProgressive = true; }},
      {"-quality 50 -grayscale", [](TImageParams& p) { p.JpegColorSpace = jcGrayScale; }},
      {"-quality 50 -rgb", [](TImageParams& p) { p.JpegColorSpace = jcRgb; }},
  };
  TempDir dir;
  // 45 x 29 is not a multiple of 8, so partial edge blocks are compared too.
  const TBitmap picture = test::PatternBitmap(45, 29, 3);
  test::WritePpm(dir.File("in.ppm"), picture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cjpeg);
    TJpegHarness h;
    h.Bitmap = picture;
    c.set(h.IO.Params);
    h.IO.SaveToFile(dir.File("ours.jpg"));
    ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    ASSERT_EQ(test::Run(std::string("cjpeg ") + c.cjpeg + " -outfile " + ShellQuote(dir.File("theirs.jpg")) + " " +
                        ShellQuote(dir.File("in.ppm"))),
              0);
    EXPECT_TRUE(DecodeWithDjpeg(dir, dir.File("ours.jpg")) == DecodeWithDjpeg(dir, dir.File("theirs.jpg")));
  }
}

TEST(JpegEncode, WritesTheResolutionAsJfifDotsPerInch) {
  TJpegHarness h;
  h.Bitmap = test::PatternBitmap(8, 8);
  h.IO.Params.DpiX = 300;
  h.IO.Params.DpiY = 65536 + 150;  // only the low 16 bits fit
  TMemoryStream s;
  h.IO.SaveToStreamOfType(s, ftJpeg);
  const std::vector<test::TMarkerSegment> segments = test::MarkerSegments(s.Data());
  ASSERT_FALSE(segments.empty());
  // The payload starts after the length field. "JFIF" and its zero take offsets 0 to 4 and the
  // version 5 and 6. The unit is at 7, where 1 means dots per inch, then the X and Y densities,
  // big-endian, at 8 and 10.
  const std::vector<std::uint8_t>& jfif = segments[0].Payload;
  ASSERT_EQ(segments[0].Code, 0xE0);
  EXPECT_EQ(jfif[7], 1);
  EXPECT_EQ(jfif[8] << 8 | jfif[9], 300);
  EXPECT_EQ(jfif[10] << 8 | jfif[11], 150);
}

// The raw CMYK bytes as the library decodes them, before our conversion.
std::vector<std::uint8_t> RawCmykPixel(TMemoryStream& s) {
  TLocalProgress progress;
  // The stream is rewound so the decoder starts at the start marker.
  s.Seek(0);
  TJpegSource source(s, progress.Link);
  TJpegDecompressor jpeg(progress.Link);
  // The source must be attached before jpeg_read_header, which pulls its bytes through it.
  source.Attach(&jpeg.Info);
  jpeg_read_header(&jpeg.Info, TRUE);
  // Setting JCS_CMYK after the header and before the start makes the library deliver four CMYK
  // samples per pixel, bypassing the loader's own conversion.
  jpeg.Info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&jpeg.Info);
  std::vector<std::uint8_t> row(std::size_t(jpeg.Info.output_width) * 4);
  JSAMPROW p = row.data();
  // Only the first row is read; its first pixel lies in the black left half.
  jpeg_read_scanlines(&jpeg.Info, &p, 1);
  return {row.begin(), row.begin() + 4};
}

TEST(JpegEncode, CmykAndYcckRoundTripWithinRounding) {
  for (std::uint8_t space : {jcCmyk, jcYCbCrK}) {
    TJpegHarness h;
    h.Bitmap = TBitmap(16, 16);
    for (std::int32_t y = 0; y < 16; ++y)
      for (std::int32_t x = 0; x < 16; ++x)
        h.Bitmap.SetPixel(x, y, x < 8 ? TBgrTriple{0, 0, 0} : TBgrTriple{40, 120, 200});
    h.IO.Params.JpegColorSpace = space;
    h.IO.Params.JpegQuality = 100;
    TMemoryStream s;
    h.IO.SaveToStreamOfType(s, ftJpeg);
    ASSERT_FALSE(h.IO.Aborted) << h.IO.AbortReason;
    const std::vector<std::uint8_t> black = RawCmykPixel(s);
    // The black pixel's raw C, M and Y samples must be within 1 of 0, and K within 1 of 1.
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(black[std::size_t(i)] - (i == 3 ? 1 : 0)), 1) << i;

    s.Seek(0);
    TJpegHarness back;
    back.IO.LoadFromStreamOfType(s, ftJpeg);
    ASSERT_FALSE(back.IO.Aborted) << back.IO.AbortReason;
    EXPECT_EQ(back.IO.Params.JpegColorSpace, space);
    // Column 2 is in the black half and column 13 in the coloured half, both clear of the edge at
    // column 8.
    for (std::int32_t x : {2, 13}) {
      const TBgrTriple want = h.Bitmap.GetPixel(x, 5), got = back.Bitmap.GetPixel(x, 5);
      EXPECT_NEAR(got.Blue, want.Blue, 3);
      EXPECT_NEAR(got.Green, want.Green, 3);
      EXPECT_NEAR(got.Red, want.Red, 3);
    }
  }
}

TEST(JpegEncode, MonochromeIsExpandedToBlackAndWhite) {
  TJpegHarness h;
  // A 1-bit bitmap, whose two values the writer must expand to black and white samples.
  h.Bitmap = TBitmap(16, 8, pxMono1);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 16; ++x) h.Bitmap.SetPixel(x, y, x < 8 ? TBgrTriple{} : TBgrTriple{255, 255, 255});
  h.IO.Params.JpegQuality = 100;
  TMemoryStream s;
  h.IO.SaveToStreamOfType(s, ftJpeg);
  s.Seek(0);
  TJpegHarness back;
  back.IO.LoadFromStreamOfType(s, ftJpeg);
  ASSERT_FALSE(back.IO.Aborted);
  EXPECT_LE(back.Bitmap.GetPixel(1, 1).Green, 2);
  // Columns 1 and 14 sit away from the edge at column 8, and the bounds leave a margin of 2 for
  // compression loss.
  EXPECT_GE(back.Bitmap.GetPixel(14, 1).Green, 253);
}

// A stream that takes only part of what is written.
class TShortStream : public TMemoryStream {
 public:
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    // Takes at most 100 bytes of any one write and reports that count, so the writer sees a short
    // write.
    return TMemoryStream::Write(buffer, std::min<std::int64_t>(count, 100));
  }
};

TEST(JpegEncode, FailuresAreReported) {
  TJpegHarness h;
  // A 300 x 300 picture gives output well beyond 100 bytes.
  h.Bitmap = test::PatternBitmap(300, 300);
  TShortStream shortStream;
  h.IO.SaveToStreamOfType(shortStream, ftJpeg);
  EXPECT_TRUE(h.IO.Aborted);

  // A kept marker too long for a segment is a library error, which reaches the caller.
  const std::vector<std::uint8_t> big(65535, 1);
  // A segment's length field counts its own two bytes and tops out at 65535, so a payload of 65535
  // bytes cannot fit.
  h.IO.Params.JpegMarkers.AddMarker(0xE5, big.data(), big.size());
  TMemoryStream s;
  // Unlike damage found during a load, this error is thrown as EJpegError, and Aborted is still
  // set.
  EXPECT_THROW(h.IO.SaveToStreamOfType(s, ftJpeg), EJpegError);
  EXPECT_TRUE(h.IO.Aborted);
}

}  // namespace
}  // namespace pictavo
