// YCbCr TIFFs without JPEG compression decode to the pixels libtiff's RGBA reader
// (tiff2rgba) gives: every subsampling, strips and tiles, widths and heights that are no
// multiple of the subsampling, the reference and coefficient tags, and compressed data.
// No tool writes subsampled data without JPEG, so those files are built here.
#include <gtest/gtest.h>

#include <random>

#include "formats/install.h"
#include "formats/packbits.h"
#include "formats/tiff_deflate.h"
#include "formats/tiff_lzw.h"
#include "formats/tiff_tags.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

struct TYCbCrFile {
  std::uint16_t Horizontal = 2, Vertical = 2;
  std::uint32_t Width = 13, Height = 7;
  std::uint32_t RowsPerStrip = 4;  // 0: tiles of 16 x 16
  std::uint32_t Compression = cmNone;
  bool VideoRange = false;  // ReferenceBlackWhite 16-235 and 709 coefficients
};

// Little-endian RATIONAL values in ten-thousandths.
std::vector<std::uint8_t> RationalBytes(std::initializer_list<double> values) {
  std::vector<std::uint8_t> out;
  for (double v : values)
    for (std::uint32_t part : {std::uint32_t(v * 10000 + 0.5), 10000u})
      for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(part >> (8 * i)));
  return out;
}

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& raw, std::size_t unitRowBytes,
                                     std::uint32_t compression) {
  // Deflate and LZW compress the whole chunk as one stream. PackBits packs each unit row on its
  // own, so no run crosses a row. Any other code returns the bytes unchanged.
  TMemoryStream out;
  if (compression == cmDeflate) {
    TTiffDeflater deflater(out);
    EXPECT_TRUE(deflater.Add(raw.data(), raw.size()) && deflater.Finish());
  } else if (compression == cmLzw) {
    // The first call creates the encoder state; the call with no data ends the stream kept in that
    // state.
    void* state = nullptr;
    EXPECT_TRUE(TiffLzwEncodeRow(raw.data(), std::int64_t(raw.size()), out, &state));
    TiffLzwEncodeRow(nullptr, 0, out, &state);
  } else if (compression == cmPackBits) {
    std::vector<std::uint8_t> packed;
    for (std::size_t at = 0; at < raw.size(); at += unitRowBytes) PackBits(raw.data() + at, unitRowBytes, packed);
    return packed;
  } else {
    return raw;
  }
  return out.Data();
}

// Data units of pseudo-random samples: luma over the whole range, chroma mostly within
// the range that converts without clamping.
std::vector<std::uint8_t> Units(std::mt19937& random, std::size_t units, std::uint32_t lumas) {
  // Each data unit holds lumas luma bytes followed by one Cb and one Cr byte. The chroma values
  // fall in 48..207, because 48 + random() % 160 ranges over 48 to 48 + 159.
  std::vector<std::uint8_t> out;
  for (std::size_t u = 0; u < units; ++u) {
    for (std::uint32_t k = 0; k < lumas; ++k) out.push_back(std::uint8_t(random()));
    out.push_back(std::uint8_t(48 + random() % 160));
    out.push_back(std::uint8_t(48 + random() % 160));
  }
  return out;
}

std::vector<std::uint8_t> MakeYCbCr(const TYCbCrFile& f) {
  // The seed depends only on the subsampling, so two files with the same subsampling and the same
  // chunk layout get identical samples.
  std::mt19937 random(f.Horizontal * 7 + f.Vertical);
  // unitBytes is the luma count plus the two chroma bytes, for example 2 * 2 + 2 = 6 for 2x2.
  const std::uint32_t h = f.Horizontal, v = f.Vertical, unitBytes = h * v + 2;
  const bool tiled = f.RowsPerStrip == 0;
  const std::uint32_t chunkWidth = tiled ? 16 : f.Width, chunkRows = tiled ? 16 : f.RowsPerStrip;
  // Strips span the full width, so across is 1. For 13x7 with 4 rows a strip, down = (7 + 3) / 4 =
  // 2, and with 2x2 units unitRowBytes = ((13 + 1) / 2) * 6 = 42.
  const std::uint32_t across = tiled ? (f.Width + 15) / 16 : 1, down = (f.Height + chunkRows - 1) / chunkRows;
  const std::size_t unitRowBytes = std::size_t((chunkWidth + h - 1) / h) * unitBytes;
  TTiffBuilder b;
  std::vector<std::uint32_t> offsets, counts;
  for (std::uint32_t c = 0; c < across * down; ++c) {
    // Tiles always hold 16 full rows. The last strip holds only what is left: for 7 rows in strips
    // of 4 it holds 3 rows, which need (3 + 1) / 2 = 2 unit rows, or 84 bytes.
    const std::uint32_t rows = tiled ? chunkRows : std::min(chunkRows, f.Height - c * chunkRows);
    const std::size_t unitRows = (rows + v - 1) / v;
    const std::vector<std::uint8_t> data =
        Compressed(Units(random, unitRows * unitRowBytes / unitBytes, h * v), unitRowBytes, f.Compression);
    offsets.push_back(b.Data(data));
    counts.push_back(std::uint32_t(data.size()));
  }
  b.Long(tgImageWidth, {f.Width}).Long(tgImageLength, {f.Height}).Short(tgBitsPerSample, {8, 8, 8});
  // Photometric 6 is YCbCr.
  b.Short(tgPhotometric, {6}).Short(tgSamplesPerPixel, {3}).Short(tgCompression, {std::uint16_t(f.Compression)});
  b.Short(tgYCbCrSubsampling, {f.Horizontal, f.Vertical});
  if (tiled)
    b.Long(tgTileWidth, {16}).Long(tgTileLength, {16}).Long(tgTileOffsets, offsets).Long(tgTileByteCounts, counts);
  else
    b.Long(tgRowsPerStrip, {f.RowsPerStrip}).Long(tgStripOffsets, offsets).Long(tgStripByteCounts, counts);
  if (f.VideoRange) {
    // Type 5 is TIFF's RATIONAL. Six values give black and white for Y, then for Cb, then for Cr.
    b.Raw(tgReferenceBlackWhite, 5, 6, b.Data(RationalBytes({16, 235, 128, 240, 128, 240})));
    b.Raw(tgYCbCrCoefficients, 5, 3, b.Data(RationalBytes({0.2126, 0.7152, 0.0722})));
  }
  return b.Bytes();
}

// What libtiff's RGBA reader makes of a file, read back through our own reader.
TBitmap Tiff2Rgba(const TempDir& dir, const std::string& file) {
  const std::string ref = dir.File("ref.tif");
  EXPECT_EQ(Run("tiff2rgba -n -c none " + ShellQuote(file) + " " + ShellQuote(ref)), 0);
  TTiffRead r;
  ReadTiff(ref, r);
  EXPECT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  return r.Bitmap;
}

class TiffYCbCrTest : public ::testing::Test {
 protected:
  // The file is skipped rather than failed when tiff2rgba is not installed.
  void SetUp() override {
    InstallTiffLzwHooks();
    if (!HaveTool("tiff2rgba")) GTEST_SKIP() << "tiff2rgba missing";
  }
  void ExpectLikeLibtiff(const std::string& file) {
    TTiffRead r;
    ReadTiff(file, r);
    ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    // Fixed-point and float arithmetic may round a level apart.
    EXPECT_EQ(DifferingPixels(r.Bitmap, Tiff2Rgba(dir_, file), 1), 0);
  }
  TempDir dir_;
};

TEST_F(TiffYCbCrTest, SubsampledFilesDecodeLikeLibtiff) {
  // The fields are Horizontal, Vertical, Width, Height, RowsPerStrip (0 for tiles), Compression
  // and VideoRange. Widths such as 13 and 21 and strip heights such as 3 leave partial data units
  // at the edges.
  const TYCbCrFile cases[] = {
      {1, 1, 13, 7, 4, cmNone, false},  {2, 1, 13, 7, 3, cmNone, false},   {2, 2, 13, 7, 4, cmNone, false},
      {4, 1, 13, 7, 7, cmNone, false},  {4, 2, 13, 7, 2, cmNone, false},   {4, 4, 13, 7, 4, cmNone, false},
      {1, 2, 13, 7, 4, cmNone, false},  {2, 2, 30, 21, 0, cmNone, false},  {4, 2, 37, 19, 0, cmDeflate, false},
      {2, 2, 21, 9, 4, cmLzw, false},   {4, 2, 21, 9, 6, cmDeflate, false}, {2, 1, 21, 9, 3, cmPackBits, false},
      {2, 2, 13, 7, 4, cmNone, true},   {1, 1, 9, 5, 5, cmLzw, true},     {4, 4, 48, 18, 0, cmLzw, true},
  };
  // Every case overwrites y.tif, and each file is compared before the next one is written.
  for (const TYCbCrFile& f : cases) {
    SCOPED_TRACE(testing::Message() << f.Horizontal << "x" << f.Vertical << " " << f.Width << "x" << f.Height
                                    << " rows " << f.RowsPerStrip << " compression " << f.Compression);
    const std::string file = dir_.File("y.tif");
    WriteFileBytes(file, MakeYCbCr(f));
    ExpectLikeLibtiff(file);
  }
}

// libtiff's RGBA reader misplaces the data units of 4x4 tiles that the image's right edge
// cuts, so such a file is checked against the same tiles in an image they fill whole.
TEST_F(TiffYCbCrTest, FourByFourTilesCutByTheEdge) {
  // Both files have 4x4 subsampling and 3 by 2 tiles, so they get the same seed and identical tile
  // data. 48 columns fill the third tile column; 37 keep only its first 5 columns.
  const std::string whole = dir_.File("whole.tif"), cut = dir_.File("cut.tif");
  WriteFileBytes(whole, MakeYCbCr({4, 4, 48, 18, 0, cmDeflate, true}));
  WriteFileBytes(cut, MakeYCbCr({4, 4, 37, 18, 0, cmDeflate, true}));
  const TBitmap reference = Tiff2Rgba(dir_, whole);
  TTiffRead r;
  ReadTiff(cut, r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  ASSERT_EQ(r.Bitmap.Width(), 37);
  int worst = 0;
  // Only the 37x18 area is compared; the largest channel difference in it must be at most 1.
  for (std::int32_t y = 0; y < 18; ++y)
    for (std::int32_t x = 0; x < 37; ++x) {
      const TBgrTriple p = r.Bitmap.GetPixel(x, y), q = reference.GetPixel(x, y);
      worst = std::max({worst, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
    }
  EXPECT_LE(worst, 1);
}

// ImageMagick writes YCbCr without subsampling, in either plane layout.
TEST_F(TiffYCbCrTest, ImageMagickFilesDecodeLikeLibtiff) {
  PICTAVO_REQUIRE_TOOL("convert");
  WritePpm(dir_.File("p.ppm"), PatternBitmap(41, 17, 3));
  // Each option set writes im.tif again, covering no compression, LZW, Deflate and the planar
  // layout.
  for (const char* options : {"-compress none", "-compress lzw", "-compress zip", "-interlace plane -compress none"}) {
    SCOPED_TRACE(options);
    const std::string file = dir_.File("im.tif");
    ASSERT_EQ(test::Run("convert " + dir_.File("p.ppm") + " -colorspace YCbCr " + options + " " + file), 0);
    ExpectLikeLibtiff(file);
  }
}

// Damaged tags and data give a reason, never a read past the data.
TEST(TiffYCbCrDamageTest, DamagedFilesAreRefused) {
  // Each case builds an 8x4 image with 8-bit samples, three samples a pixel and photometric 6.
  const struct {
    std::vector<std::uint16_t> Subsampling;
    std::size_t DataBytes;
    const char* Reason;
  } cases[] = {
      {{3, 1}, 64, "YCbCr subsampling 3x1 is not supported"},
      {{0, 2}, 64, "YCbCr subsampling 0x2 is not supported"},
      {{2, 65535}, 64, "YCbCr subsampling 2x65535 is not supported"},
      {{2}, 64, "YCbCr subsampling 2x0 is not supported"},
      // Four 2x2 units a unit row, two unit rows: 48 bytes needed.
      {{2, 2}, 47, "strip or tile holds fewer bytes than its rows need"},
  };
  // A single subsampling value is reported with a vertical factor of 0, as in the 2x0 reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    TTiffBuilder b;
    b.Strip(8, 4, 8, 3, 6, std::vector<std::uint8_t>(c.DataBytes, 128)).Short(tgYCbCrSubsampling, c.Subsampling);
    TTiffRead r;
    ReadTiffBytes(b.Bytes(), r);
    EXPECT_TRUE(r.Progress.Aborted);
    EXPECT_EQ(r.Progress.Reason, c.Reason);
  }
}

TEST(TiffYCbCrDamageTest, UnusableCoefficientsAndLayoutsAreRefused) {
  // The green coefficient is the middle one of the three, here 0.
  TTiffBuilder zeroGreen;
  zeroGreen.Strip(2, 2, 8, 3, 6, std::vector<std::uint8_t>(6, 128)).Short(tgYCbCrSubsampling, {1, 1});
  zeroGreen.Raw(tgYCbCrCoefficients, 5, 3, zeroGreen.Data(RationalBytes({0.5, 0, 0.5})));
  // No subsampling tag is written here, yet the reason calls the data subsampled.
  TTiffBuilder planes;
  planes.Strip(2, 2, 8, 3, 6, std::vector<std::uint8_t>(12, 128)).Short(tgPlanarConfig, {2});
  TTiffBuilder predictor;
  predictor.Strip(2, 2, 8, 3, 6, std::vector<std::uint8_t>(6, 128)).Short(tgPredictor, {2});
  const std::pair<TTiffBuilder*, const char*> cases[] = {
      {&zeroGreen, "a YCbCr green coefficient of 0 cannot be converted"},
      {&planes, "subsampled YCbCr in separate planes is not supported"},
      {&predictor, "a predictor on subsampled YCbCr is not supported"},
  };
  for (const auto& [builder, reason] : cases) {
    TTiffRead r;
    ReadTiffBytes(builder->Bytes(), r);
    EXPECT_TRUE(r.Progress.Aborted);
    EXPECT_EQ(r.Progress.Reason, reason);
  }
}

}  // namespace
}  // namespace pictavo::test
