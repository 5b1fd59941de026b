// Bitmaps written by ImageMagick and netpbm decode to what those tools decode them to, and
// what we write decodes in ImageMagick to exactly the image we meant to store.
#include <gtest/gtest.h>

#include "bmp_fixtures.h"
#include "formats/quantize.h"
#include "imageio/params.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::Loaded;

// Channel bits a file keeps; ImageMagick scales short channels up, we shift them.
struct ChannelBits {
  int Red = 8, Green = 8, Blue = 8;
};

void ExpectSamePixels(const TBitmap& ours, const TBitmap& reference, ChannelBits bits, const std::string& what) {
  ASSERT_EQ(ours.Width(), reference.Width()) << what;
  ASSERT_EQ(ours.Height(), reference.Height()) << what;
  const TBitmap rgb = test::AsRgb(ours);
  auto top = [](int v, int n) { return v & (0xFF << (8 - n)) & 0xFF; };
  int mismatches = 0;
  for (std::int32_t y = 0; y < rgb.Height(); ++y)
    for (std::int32_t x = 0; x < rgb.Width(); ++x) {
      const TBgrTriple a = rgb.GetPixel(x, y), b = reference.GetPixel(x, y);
      const bool same = a.Red == top(b.Red, bits.Red) && a.Green == top(b.Green, bits.Green) &&
                        a.Blue == top(b.Blue, bits.Blue);
      if (!same && ++mismatches <= 3)
        ADD_FAILURE() << what << " pixel " << x << "," << y << ": ours " << int(a.Red) << "," << int(a.Green) << ","
                      << int(a.Blue) << " reference " << int(b.Red) << "," << int(b.Green) << "," << int(b.Blue);
    }
  EXPECT_EQ(mismatches, 0) << what;
}

void LoadFile(const std::string& path, Loaded& l) {
  const auto bytes = test::ReadFileBytes(path);
  test::ReadBytes(bytes, ftBmp, l, std::int64_t(bytes.size()));
}

class BmpCompat : public ::testing::Test {
 protected:
  void SetUp() override {
    PICTAVO_REQUIRE_TOOL("convert");
    // Odd width, so every depth has row padding, and few enough colours for the palette files.
    TBitmap source = test::PatternBitmap(37, 23);
    QuantizeInPlace(source, 12);
    test::WritePpm(dir_.File("in.ppm"), source);
  }
  // Makes a file with the given command, then compares our decoding with ImageMagick's.
  void Compare(const std::string& command, const std::string& file, ChannelBits bits = {}) {
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir_.Path()) + " && (" + command + ") 2>/dev/null"), 0) << command;
    Loaded ours;
    LoadFile(dir_.File(file), ours);
    ASSERT_FALSE(ours.Aborted) << command << ": " << ours.Reason;
    ASSERT_EQ(ToPpm(dir_.File(file)), 0);
    TBitmap reference;
    ASSERT_TRUE(test::ReadPpm(dir_.File("ref.ppm"), reference));
    ExpectSamePixels(ours.Bitmap, reference, bits, command);
  }
  // ImageMagick's decoding of a file, as an 8-bit PPM beside it.
  int ToPpm(const std::string& file) {
    return test::Run("convert " + test::ShellQuote(file) + " -depth 8 " + test::ShellQuote(dir_.File("ref.ppm")));
  }
  test::TempDir dir_;
};

TEST_F(BmpCompat, ImageMagickFilesOfEveryDepthAndCompression) {
  const struct {
    const char* Args;
    ChannelBits Bits;
  } cases[] = {
      {"BMP3:", {}},
      {"-type palette BMP3:", {}},
      {"-type palette -compress RLE BMP3:", {}},
      {"-colors 16 -type palette BMP3:", {}},
      {"-colors 16 -type palette -compress RLE BMP3:", {}},
      {"-monochrome BMP3:", {}},
      {"BMP2:", {}},
      {"-type palette BMP2:", {}},
      {"-define bmp:subtype=RGB565 BMP:", {5, 6, 5}},
      {"-define bmp:subtype=RGB555 BMP:", {5, 5, 5}},
      {"-define bmp:subtype=ARGB32 BMP:", {}},
      {"BMP:", {}},
      {"-depth 4 -type palette BMP3:", {}},
  };
  for (const auto& c : cases) Compare(std::string("convert in.ppm ") + c.Args + "out.bmp", "out.bmp", c.Bits);
}

// ImageMagick writes a varying alpha into version 5 headers with bit fields of 32 and 16
// bits. It reads short alpha fields back shifted up (4-bit opaque as 240, 1-bit as 128);
// we scale them by the field's maximum, as every other short channel, so the stored value
// is compared.
TEST_F(BmpCompat, AlphaOfImageMagickFilesGoesIntoTheAlphaMask) {
  ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir_.Path()) +
                      " && convert -size 37x23 gradient: a.pgm && convert in.ppm a.pgm -alpha off"
                      " -compose copyopacity -composite rgba.png"),
            0);
  const struct {
    const char* Args;
    int AlphaBits;
  } cases[] = {
      {"BMP:", 8},
      {"-define bmp:subtype=ARGB32 BMP:", 8},
      {"-define bmp:subtype=ARGB4444 BMP:", 4},
      {"-define bmp:subtype=ARGB1555 BMP:", 1},
  };
  for (const auto& c : cases) {
    const std::string command = std::string("convert rgba.png ") + c.Args + "out.bmp";
    SCOPED_TRACE(command);
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir_.Path()) + " && " + command), 0);
    Loaded ours;
    LoadFile(dir_.File("out.bmp"), ours);
    ASSERT_FALSE(ours.Aborted) << ours.Reason;
    ASSERT_EQ(test::Run("convert " + dir_.File("out.bmp") + " -alpha extract -depth 8 ppm:" + dir_.File("alpha.ppm")), 0);
    TBitmap alpha;
    ASSERT_TRUE(test::ReadPpm(dir_.File("alpha.ppm"), alpha));
    ASSERT_TRUE(ours.Alpha.SameSize(alpha.Width(), alpha.Height()));
    const int max = (1 << c.AlphaBits) - 1;
    int differing = 0;
    for (std::int32_t y = 0; y < alpha.Height(); ++y)
      for (std::int32_t x = 0; x < alpha.Width(); ++x) {
        const int stored = alpha.GetPixel(x, y).Red >> (8 - c.AlphaBits);
        differing += ours.Alpha.GetPixel(x, y) != (stored * 255 + max / 2) / max;
      }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(BmpCompat, NetpbmFiles) {
  PICTAVO_REQUIRE_TOOL("ppmtobmp");
  for (const char* args : {"-windows -bpp 24", "-windows -bpp 8", "-windows -bpp 4", "-os2 -bpp 8", "-os2 -bpp 24"})
    Compare(std::string("ppmtobmp ") + args + " in.ppm > out.bmp", "out.bmp");
  Compare("convert in.ppm -threshold 50% in.pbm && ppmtobmp -windows -bpp 1 in.pbm > mono.bmp", "mono.bmp");
}

TEST_F(BmpCompat, TwentyFourBitRoundTripIsExact) {
  TBitmap picture = test::PatternBitmap(37, 23, 7);
  for (int version : {0, 1, 2, 3}) {
    TImageParams params;
    params.BmpVersion = std::uint8_t(version);
    const auto bytes = test::WriteBmpBytes(picture, params);
    Loaded back;
    test::ReadBytes(bytes, ftBmp, back);
    ASSERT_FALSE(back.Aborted) << back.Reason;
    EXPECT_TRUE(back.Bitmap == picture) << "version " << version;
    test::WriteFileBytes(dir_.File("ours.bmp"), bytes);
    ASSERT_EQ(ToPpm(dir_.File("ours.bmp")), 0);
    TBitmap reference;
    ASSERT_TRUE(test::ReadPpm(dir_.File("ref.ppm"), reference));
    EXPECT_TRUE(reference == picture) << "ImageMagick, version " << version;
  }
}

// The image a palette file stands for: every pixel replaced by its palette entry.
TBitmap Reduced(const TBitmap& picture, int bits) {
  if (bits == 1) {
    TBitmap mono = picture;
    DitherToBlackWhite(mono);
    return test::AsRgb(mono);
  }
  TBitmap reduced = picture;
  std::vector<TBgrTriple> palette(std::size_t(1) << bits);
  const TColorQuantizer q(picture, palette.data(), 1 << bits);
  for (std::int32_t y = 0; y < picture.Height(); ++y)
    for (std::int32_t x = 0; x < picture.Width(); ++x)
      reduced.SetPixel(x, y, palette[std::size_t(q.ColorIndex(picture.GetPixel(x, y)))]);
  return reduced;
}

TEST_F(BmpCompat, PaletteFilesWeWriteDecodeToTheReducedImage) {
  const TBitmap picture = test::PatternBitmap(37, 23, 3);
  const struct {
    int BitsPerSample, SamplesPerPixel, Version, Compression;
  } cases[] = {{8, 1, 1, 0}, {8, 1, 1, 1}, {4, 1, 1, 0}, {4, 1, 1, 1}, {1, 1, 1, 0},
               {8, 1, 2, 0}, {4, 1, 3, 1}, {8, 1, 0, 1}, {1, 1, 2, 0}, {8, 1, 2, 1}};
  for (const auto& c : cases) {
    const std::string what = "bits " + std::to_string(c.BitsPerSample) + " version " + std::to_string(c.Version) +
                             " compression " + std::to_string(c.Compression);
    TImageParams params;
    params.BitsPerSample = c.BitsPerSample;
    params.SamplesPerPixel = c.SamplesPerPixel;
    params.BmpVersion = std::uint8_t(c.Version);
    params.BmpCompression = std::uint8_t(c.Compression);
    const auto bytes = test::WriteBmpBytes(picture, params);
    ASSERT_FALSE(bytes.empty()) << what;
    const TBitmap expected = Reduced(picture, c.BitsPerSample);

    Loaded back;
    test::ReadBytes(bytes, ftBmp, back);
    ASSERT_FALSE(back.Aborted) << what << ": " << back.Reason;
    EXPECT_TRUE(test::AsRgb(back.Bitmap) == expected) << what;

    // ImageMagick takes the colour table after a 64-byte OS/2 2.x header for 3-byte
    // entries; those files keep 4-byte entries like every header but the 12-byte one.
    if (c.Version == 3) continue;
    test::WriteFileBytes(dir_.File("ours.bmp"), bytes);
    ASSERT_EQ(ToPpm(dir_.File("ours.bmp")), 0) << what;
    TBitmap reference;
    ASSERT_TRUE(test::ReadPpm(dir_.File("ref.ppm"), reference));
    EXPECT_TRUE(reference == expected) << "ImageMagick, " << what;
  }
}

}  // namespace
}  // namespace pictavo
