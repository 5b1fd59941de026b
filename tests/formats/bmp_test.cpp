/*
 * Exercises the BMP codec at three levels: the RLE4 and RLE8 row encoders and decoders called
 * directly, the reader on files built byte by byte by the fixtures, and the writer through memory
 * streams. Reader cases check the decoded pixels, the parameters filled in and the exact reason
 * text for each refused or damaged file. Writer cases check the header fields chosen from
 * TImageParams, the colour table left in the parameters, round trips back through the reader, and
 * failures from a stream that runs out of room.
 */
#include <gtest/gtest.h>

#include <numeric>

// Cases name only the fields of the file they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "bmp_fixtures.h"
#include "formats/bmp.h"
#include "formats/quantize.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::BmpSpec;
using test::Loaded;
using Row = std::vector<std::uint8_t>;

// Sixteen greys where index i maps to i * 17, so index 15 is 255 and a decoded grey divided by 17
// gives back its index.
const std::vector<TBgrTriple> kGreys = [] {
  std::vector<TBgrTriple> p;
  for (int i = 0; i < 16; ++i) p.push_back({std::uint8_t(i * 17), std::uint8_t(i * 17), std::uint8_t(i * 17)});
  return p;
}();

// Sizes the buffer by the encoder's worst case for the row, then trims it to the byte count the
// encoder returns.
Row Encode(bool rle4, const Row& indices) {
  Row out(std::size_t(MaxRleRowBytes(std::int64_t(indices.size()))));
  const std::int64_t n = rle4 ? EncodeRle4Row(indices.data(), std::int32_t(indices.size()), out.data())
                              : EncodeRle8Row(indices.data(), std::int32_t(indices.size()), out.data());
  out.resize(std::size_t(n));
  return out;
}

TEST(BmpRle, EncodesRowsAsRunsAndLiteralChunks) {
  Row literal256(256);
  std::iota(literal256.begin(), literal256.end(), 0);
  // Expected RLE8 bytes for indices 0 to 255: a literal of 255 (escape 0, count 255), one pad byte
  // because literals occupy an even number of bytes, the last value 255 as a run of 1, then the
  // end-of-row pair 0, 0.
  Row literalRle8 = {0, 255};
  literalRle8.insert(literalRle8.end(), literal256.begin(), literal256.begin() + 255);
  literalRle8.insert(literalRle8.end(), {0, 1, 255, 0, 0});
  // Runs cap at 255 pixels, so 300 sevens become 255 and 45. One or two distinct values are stored
  // as runs of 1, because literal counts 0 to 2 are the escape codes. RLE4 packs two indices a
  // byte and a run alternates its two nibbles, so {5, 6} is one run of 2 holding 0x56. Five
  // literal nibbles fill 3 bytes, which are padded to 4.
  const struct {
    bool Rle4;
    Row Indices, Expected;
  } cases[] = {
      {false, Row(300, 7), {255, 7, 45, 7, 0, 0}},
      {false, {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
      {false, {5}, {1, 5, 0, 0}},
      {false, {5, 6}, {1, 5, 1, 6, 0, 0}},
      {false, {1, 2, 3, 4, 4, 4}, {0, 3, 1, 2, 3, 0, 3, 4, 0, 0}},
      {false, {9, 9, 1}, {2, 9, 1, 1, 0, 0}},
      {false, literal256, literalRle8},
      {true, Row(300, 7), {255, 0x77, 45, 0x77, 0, 0}},
      {true, {1, 2, 3}, {0, 3, 0x12, 0x30, 0, 0}},
      {true, {1, 2, 3, 4, 5}, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0}},
      {true, {5}, {1, 0x50, 0, 0}},
      {true, {5, 6}, {2, 0x56, 0, 0}},
      {true, {3, 3, 3, 1, 2}, {3, 0x33, 2, 0x12, 0, 0}},
  };
  // The message names the codec and the row length, so a failing case can be found in the table.
  for (const auto& c : cases) EXPECT_EQ(Encode(c.Rle4, c.Indices), c.Expected) << "RLE" << (c.Rle4 ? 4 : 8) << " of " << c.Indices.size();
}

// Decodes run-length data into a fresh raster of the given size.
struct Decoded {
  TBitmap Bitmap;
  bool Aborted = false;
  std::string Reason;
};
Decoded Decode(bool rle4, std::int32_t width, std::int32_t height, const Row& data,
               const std::vector<TBgrTriple>& palette = kGreys) {
  Decoded d;
  d.Bitmap = TBitmap(width, height, pxRgb24);
  // The prefill gives red 1, so a pixel that reads 1 through Grey was never written by the
  // decoder.
  d.Bitmap.Fill(RgbColor(1, 2, 3));
  TLocalProgress progress;
  (rle4 ? DecodeRle4 : DecodeRle8)(d.Bitmap, data.data(), std::int64_t(data.size()), progress.Link, palette);
  d.Aborted = progress.Aborted;
  d.Reason = progress.Reason;
  return d;
}

// Reads the red channel, which for the grey table equals the index times 17.
std::uint8_t Grey(const TBitmap& b, std::int32_t x, std::int32_t y) { return b.GetPixel(x, y).Red; }

TEST(BmpRle, EncodedRowsDecodeBackForEveryWidth) {
  for (bool rle4 : {false, true})
    for (std::int32_t width : {1, 2, 3, 7, 255, 256, 300, 517}) {
      Row all;
      std::vector<Row> rows;
      for (std::int32_t y = 0; y < 3; ++y) {
        Row r(static_cast<std::size_t>(width));
        // Row y changes its index every 1 + 3y pixels (1, 4 or 7), so row 0 is all literals and
        // the others mix runs with literals; values stay below 16 so that RLE4 can hold them.
        for (std::int32_t x = 0; x < width; ++x) r[std::size_t(x)] = std::uint8_t(((x / (1 + y * 3)) * 7 + y) % 16);
        const Row e = Encode(rle4, r);
        // Each encoded row ends in its own end-of-row pair, so the concatenation is a whole
        // picture without an end-of-bitmap code.
        all.insert(all.end(), e.begin(), e.end());
        rows.push_back(r);
      }
      const Decoded d = Decode(rle4, width, 3, all);
      ASSERT_FALSE(d.Aborted) << d.Reason;
      for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < width; ++x)
          ASSERT_EQ(Grey(d.Bitmap, x, 2 - y), rows[std::size_t(y)][std::size_t(x)] * 17) << rle4 << " " << width << " " << x;
    }
}

TEST(BmpRle, DeltasEarlyEndAndPaddingRuns) {
  // Row 0 (bottom): run of 2, delta (1 right, 1 up) lands on row 1 at x 3; literal of 3;
  // end of bitmap. Pixels not drawn keep what the raster held.
  const Decoded d = Decode(false, 6, 3, {2, 5, 0, 2, 1, 1, 0, 3, 9, 10, 11, 0, 0, 1});
  ASSERT_FALSE(d.Aborted) << d.Reason;
  EXPECT_EQ(Grey(d.Bitmap, 1, 2), 5 * 17);
  EXPECT_EQ(Grey(d.Bitmap, 2, 2), 1);
  EXPECT_EQ(Grey(d.Bitmap, 3, 1), 9 * 17);
  EXPECT_EQ(Grey(d.Bitmap, 5, 1), 11 * 17);
  EXPECT_EQ(Grey(d.Bitmap, 0, 0), 1);
  // Writers that run through the row's padding: width 5 stores 8 pixels a row.
  const Decoded padded = Decode(false, 5, 1, {8, 4, 0, 0});
  EXPECT_FALSE(padded.Aborted) << padded.Reason;
  EXPECT_EQ(Grey(padded.Bitmap, 4, 0), 4 * 17);
  // Indices past the colour table read black.
  const Decoded outside = Decode(false, 2, 1, {2, 200, 0, 1});
  EXPECT_EQ(Grey(outside.Bitmap, 1, 0), 0);
}

TEST(BmpRle, DamagedDataFailsWithAReason) {
  // Every case decodes into a 4x2 raster. RLE8 {9, 1} runs 9 pixels into a 4-byte row. The RLE4
  // literal of 12 nibbles exceeds the 8 that a 2-byte row padded to 4 bytes holds. {0, 2, 9, 0}
  // moves 9 right. {2, 1, 0, 0} finishes only the first row. The last two stop short of a
  // literal's 5 bytes and of a delta's second byte.
  const struct {
    bool Rle4;
    Row Data;
    const char* Reason;
  } cases[] = {
      {false, {9, 1, 0, 0}, "RLE run past the end of the row"},
      {true, {0, 12, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, "RLE run past the end of the row"},
      {false, {0, 2, 9, 0}, "RLE delta past the end of the row"},
      {false, {2, 1, 0, 0}, "RLE data ends before the last row"},
      {false, {0, 5, 1, 2}, "RLE data ends inside a literal run"},
      {false, {0, 2, 1}, "RLE data ends inside a delta"},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.Rle4, 4, 2, c.Data);
    EXPECT_TRUE(d.Aborted);
    EXPECT_EQ(d.Reason, c.Reason);
  }
}

TEST(BmpRead, OneBitTablesWhiteBlackAndBlackWhiteLookTheSame) {
  // Width 10 at one bit per pixel takes 2 bytes, padded to 4 per row. The inverted file swaps the
  // table and flips every bit of the two pixel bytes, so both files must decode to the same
  // picture.
  BmpSpec normal{.Width = 10, .Height = 2, .Bits = 1, .Palette = {{0, 0, 0}, {255, 255, 255}},
                 .Pixels = {0xA5, 0xC0, 0, 0, 0x0F, 0x00, 0, 0}};
  BmpSpec inverted = normal;
  inverted.Palette = {{255, 255, 255}, {0, 0, 0}};
  inverted.Pixels = {0x5A, 0x3F, 0, 0, 0xF0, 0xFF, 0, 0};
  Loaded a, b;
  test::ReadBytes(test::BuildBmp(normal), ftBmp, a);
  test::ReadBytes(test::BuildBmp(inverted), ftBmp, b);
  ASSERT_FALSE(a.Aborted || b.Aborted);
  EXPECT_EQ(a.Bitmap.PixelFormat(), pxMono1);
  EXPECT_TRUE(a.Bitmap == b.Bitmap);
  EXPECT_EQ(a.Bitmap.GetPixel(0, 1).Red, 255);  // the first stored row is the bottom one
  EXPECT_EQ(a.Bitmap.GetPixel(1, 1).Red, 0);
  EXPECT_EQ(a.Params.BitsPerSample, 1);
  EXPECT_EQ(a.Params.ColorMapCount(), 2);
}

TEST(BmpRead, SixteenBitFieldsShiftEachChannel) {
  // Pixel 0x7FFF: white in 5-5-5, (0x78, 0xFC, 0xF8)-ish in 5-6-5; pixel 0x8421 checks each channel.
  const Row pixels = {0xFF, 0x7F, 0x21, 0x84};
  Loaded p555, p565;
  test::ReadBytes(test::BuildBmp({.Width = 2, .Bits = 16, .Pixels = pixels}), ftBmp, p555);
  test::ReadBytes(test::BuildBmp({.Width = 2, .Bits = 16, .Compression = 3, .Masks = {0xF800, 0x07E0, 0x001F},
                                  .WriteMasks = true, .Pixels = pixels}),
                  ftBmp, p565);
  ASSERT_FALSE(p555.Aborted || p565.Aborted) << p555.Reason << p565.Reason;
  // Without compression, 16-bit pixels are read as 5-5-5 and each 5-bit value is shifted up 3: 31
  // gives 248, and 0x8421 holds 1 in every channel, giving 8, with its top bit ignored.
  EXPECT_EQ(p555.Bitmap.GetPixel(0, 0), (TBgrTriple{248, 248, 248}));
  EXPECT_EQ(p555.Bitmap.GetPixel(1, 0), (TBgrTriple{8, 8, 8}));
  // With the 5-6-5 masks, 0x7FFF splits into red 15, green 63 and blue 31, giving 120, 252 and
  // 248; 0x8421 splits into 16, 33 and 1, giving 128, 132 and 8. Triples list blue first.
  EXPECT_EQ(p565.Bitmap.GetPixel(0, 0), (TBgrTriple{248, 252, 120}));
  EXPECT_EQ(p565.Bitmap.GetPixel(1, 0), (TBgrTriple{8, 132, 128}));
  // The parameters report 5 bits per sample even though green has 6.
  EXPECT_EQ(p565.Params.BitsPerSample, 5);
  EXPECT_EQ(p565.Params.SamplesPerPixel, 3);
}

TEST(BmpRead, ThirtyTwoBitFieldsUseTheirMasks) {
  // One pixel, stored 0x0AB0C0D0: red, green and blue where the masks say, the last two
  // scaled from 10 and 4 bits.
  const Row pixel = {0xD0, 0xC0, 0xB0, 0x0A};
  // In the third case red is the top byte, 0x0A. Green is bits 14 to 23, which hold 707 and drop 2
  // bits to 0xB0 (176). Blue is bits 8 to 11, which hold 0.
  const struct {
    std::array<std::uint32_t, 3> Masks;
    TBgrTriple Expected;
  } cases[] = {
      {{0x00FF0000, 0x0000FF00, 0x000000FF}, {0xD0, 0xC0, 0xB0}},
      {{0x000000FF, 0x0000FF00, 0x00FF0000}, {0xB0, 0xC0, 0xD0}},
      {{0xFF000000, 0x00FFC000, 0x00000F00}, {0, 0xB0, 0x0A}},  // green 707 of 1023, blue 0 of 15
  };
  for (const auto& c : cases) {
    Loaded l;
    test::ReadBytes(test::BuildBmp({.Width = 1, .Bits = 32, .Compression = 3, .Masks = c.Masks, .WriteMasks = true,
                                    .Pixels = pixel}),
                    ftBmp, l);
    ASSERT_FALSE(l.Aborted) << l.Reason;
    EXPECT_EQ(l.Bitmap.GetPixel(0, 0), c.Expected);
  }
}

TEST(BmpRead, LargeHeadersKeepMasksInsideAndTheTableAfter) {
  // Headers of 108 and 124 bytes carry the masks inside, so the colour table follows the header
  // directly and no masks follow the table.
  for (std::uint32_t size : {108u, 124u}) {
    Loaded palette, fields;
    // The pixels 2, 0, 1 and a pad byte index the three-entry table, so pixel 0 takes the third
    // entry and pixel 2 the second.
    test::ReadBytes(test::BuildBmp({.HeaderSize = size, .Width = 3, .Bits = 8,
                                    .Palette = {{1, 2, 3}, {10, 20, 30}, {40, 50, 60}}, .Pixels = {2, 0, 1, 0}}),
                    ftBmp, palette);
    ASSERT_FALSE(palette.Aborted) << palette.Reason;
    EXPECT_EQ(palette.Bitmap.GetPixel(0, 0), (TBgrTriple{40, 50, 60}));
    EXPECT_EQ(palette.Bitmap.GetPixel(2, 0), (TBgrTriple{10, 20, 30}));
    EXPECT_EQ(palette.Params.BmpVersion, 0);
    // No WriteMasks here: the 5-6-5 masks come only from inside the header, and pixel 0xF800 is
    // full red, 31 shifted to 248.
    test::ReadBytes(test::BuildBmp({.HeaderSize = size, .Width = 1, .Bits = 16, .Compression = 3,
                                    .Masks = {0xF800, 0x07E0, 0x001F}, .Pixels = {0x00, 0xF8, 0, 0}}),
                    ftBmp, fields);
    ASSERT_FALSE(fields.Aborted) << fields.Reason;
    EXPECT_EQ(fields.Bitmap.GetPixel(0, 0), (TBgrTriple{0, 0, 248}));
  }
}

// The alpha mask of the larger headers goes into the view's alpha mask when the alpha
// varies; an alpha that never varies, or a header without the mask, leaves it opaque.
TEST(BmpRead, AlphaOfBitFieldPixelsGoesIntoTheAlphaMask) {
  // rgb4444 gives red, green and blue 4 bits each, below a 4-bit alpha that sits at 0xF000.
  const std::array<std::uint32_t, 3> rgb32{0x00FF0000, 0x0000FF00, 0x000000FF}, rgb4444{0x0F00, 0x00F0, 0x000F};
  // The 4-bit alpha scales by 17, so 15 gives 255 and 7 gives 119. The 1-bit alpha of 0x7FFF and
  // 0xFFFF gives 0 and 255. The fifth case has an alpha byte but no alpha mask. The last uses a
  // 40-byte header with its masks after it. Neither of these yields alpha.
  const struct {
    test::BmpSpec Spec;
    std::vector<std::uint8_t> Alpha;  // empty: opaque
  } cases[] = {
      {{.HeaderSize = 124, .Width = 2, .Bits = 32, .Compression = 3, .Masks = rgb32, .AlphaMask = 0xFF000000,
        .Pixels = {10, 20, 30, 0x80, 40, 50, 60, 0x00}},
       {0x80, 0x00}},
      {{.HeaderSize = 108, .Width = 2, .Bits = 16, .Compression = 3, .Masks = rgb4444, .AlphaMask = 0xF000,
        .Pixels = {0x23, 0xF1, 0x23, 0x71}},
       {255, 7 * 17}},
      {{.HeaderSize = 56, .Width = 2, .Bits = 16, .Compression = 3, .Masks = {0x7C00, 0x03E0, 0x001F},
        .AlphaMask = 0x8000, .Pixels = {0xFF, 0x7F, 0xFF, 0xFF}},
       {0, 255}},
      // Uniform alpha (here 0 everywhere) means none.
      {{.HeaderSize = 124, .Width = 2, .Bits = 32, .Compression = 3, .Masks = rgb32, .AlphaMask = 0xFF000000,
        .Pixels = {10, 20, 30, 0, 40, 50, 60, 0}},
       {}},
      {{.HeaderSize = 124, .Width = 2, .Bits = 32, .Compression = 3, .Masks = rgb32,
        .Pixels = {10, 20, 30, 0x80, 40, 50, 60, 0}},
       {}},
      {{.Width = 2, .Bits = 32, .Compression = 3, .Masks = rgb32, .WriteMasks = true,
        .Pixels = {10, 20, 30, 0x80, 40, 50, 60, 0}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "header " << c.Spec.HeaderSize << " bits " << c.Spec.Bits);
    Loaded l;
    test::ReadBytes(test::BuildBmp(c.Spec), ftBmp, l);
    ASSERT_FALSE(l.Aborted) << l.Reason;
    // The mask is sized to the image even when it ends up opaque.
    ASSERT_TRUE(l.Alpha.SameSize(2, 1));
    if (c.Alpha.empty()) {
      EXPECT_TRUE(l.Alpha.FullyOpaque());
      continue;
    }
    EXPECT_FALSE(l.Alpha.FullyOpaque());
    EXPECT_EQ(std::vector<std::uint8_t>(l.Alpha.Row(0), l.Alpha.Row(0) + 2), c.Alpha);
    // The colour is read as without an alpha.
    Loaded noMask;
    // Reading again with no alpha target must give the same colours.
    test::ReadBytes(test::BuildBmp(c.Spec), ftBmp, noMask, 0, false, false);
    EXPECT_TRUE(noMask.Bitmap == l.Bitmap);
  }
}

TEST(BmpRead, HeaderVersionsResolutionAndCompressionParams) {
  const struct {
    std::uint32_t HeaderSize;
    std::int32_t PelsPerMeter;
    int Version, Dpi;
  } cases[] = {{12, 0, 2, 96}, {40, 3780, 1, 96}, {64, 2835, 3, 72}, {40, 0, 1, 96}, {40, -3780, 1, 96}, {56, 11811, 0, 300}};
  for (const auto& c : cases) {
    Loaded l;
    // A stale value set before reading must be overwritten with the file's compression, 0.
    l.Params.BmpCompression = 7;
    test::ReadBytes(test::BuildBmp({.HeaderSize = c.HeaderSize, .Width = 1, .PelsPerMeter = c.PelsPerMeter,
                                    .Pixels = {1, 2, 3, 0}}),
                    ftBmp, l);
    ASSERT_FALSE(l.Aborted) << l.Reason;
    EXPECT_EQ(l.Params.BmpVersion, c.Version) << c.HeaderSize;
    EXPECT_EQ(l.Params.DpiX, c.Dpi) << c.PelsPerMeter;
    EXPECT_EQ(l.Params.DpiY, c.Dpi);
    EXPECT_EQ(l.Params.BmpCompression, 0);
    // The stored bytes 1, 2, 3 are blue, green and red.
    EXPECT_EQ(l.Bitmap.GetPixel(0, 0), (TBgrTriple{1, 2, 3}));
  }
}

TEST(BmpRead, TopDownRowsAreReadTopFirst) {
  Loaded l;
  // A negative height marks rows stored top first; the parameters report the height as positive.
  test::ReadBytes(test::BuildBmp({.Width = 1, .Height = -2, .Pixels = {1, 1, 1, 0, 2, 2, 2, 0}}), ftBmp, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Params.Height, 2);
  EXPECT_EQ(l.Bitmap.GetPixel(0, 0).Red, 1);
  EXPECT_EQ(l.Bitmap.GetPixel(0, 1).Red, 2);
}

TEST(BmpRead, RunLengthDataIsBoundedByTheStoredOrGivenSize) {
  // A 2x2 RLE8 picture whose data ends with a run that a shorter bound cuts off.
  BmpSpec spec{.Width = 2, .Height = 2, .Bits = 8, .Compression = 1, .Palette = kGreys,
               .Pixels = {2, 3, 0, 0, 2, 4, 0, 0}};
  // The pixel data starts at 14 + 40 + 64 = 118, after the 16-entry table. The second row's run 2,
  // 4 and its end-of-row pair are the file's last 4 bytes.
  auto bytes = test::BuildBmp(spec);
  Loaded whole, cut, clamped;
  test::ReadBytes(bytes, ftBmp, whole);
  ASSERT_FALSE(whole.Aborted) << whole.Reason;
  EXPECT_EQ(whole.Bitmap.GetPixel(1, 0).Red, 4 * 17);
  // No size from the loader: the stored file size bounds the data.
  test::SetU32Bytes(bytes, 2, std::uint32_t(bytes.size() - 4));
  test::ReadBytes(bytes, ftBmp, cut);
  EXPECT_TRUE(cut.Aborted);
  // A stored size below the pixel offset leaves the stream to bound the data.
  test::SetU32Bytes(bytes, 2, 20);
  test::ReadBytes(bytes, ftBmp, clamped);
  EXPECT_FALSE(clamped.Aborted) << clamped.Reason;
  EXPECT_TRUE(clamped.Bitmap == whole.Bitmap);
}

TEST(BmpRead, RefusesWhatHasNoDecoderOrCannotBeReal) {
  const Row some(64, 0);
  // Compression 1 is RLE8 and 2 is RLE4, so each is refused on the other's depth. 32768 x 32768 is
  // 2^30 pixels. 1000 x 1000 at 24 bits needs about 3 MB against 64 bytes. RLE data of 2 bytes is
  // refused for 4000 x 4000 as well.
  const struct {
    BmpSpec Spec;
    const char* Reason;
  } cases[] = {
      {{.Bits = 1, .Compression = 1, .Pixels = some}, "compressed bitmaps of this depth are not supported"},
      {{.Bits = 4, .Compression = 1, .Pixels = some}, "4-bit bitmaps support only RLE4 compression"},
      {{.Bits = 8, .Compression = 2, .Palette = kGreys, .Pixels = some}, "8-bit bitmaps support only RLE8 compression"},
      {{.Bits = 24, .Compression = 4, .Pixels = some}, "compressed bitmaps of this depth are not supported"},
      {{.Bits = 16, .Compression = 5, .Pixels = some}, "compressed bitmaps of this depth are not supported"},
      {{.Bits = 2, .Pixels = some}, "bitmaps of this depth are not supported"},
      {{.Bits = 16, .Compression = 3, .Masks = {0, 0x3E0, 0x1F}, .WriteMasks = true, .Pixels = some},
       "a bit-field mask is zero"},
      {{.Bits = 16, .Compression = 3, .Masks = {0x7000, 0x0C00, 0x3FF}, .WriteMasks = true, .Pixels = some},
       "bit-field masks this reader cannot scale"},
      {{.Width = 0, .Pixels = some}, "the bitmap has no pixels (width or height below 1)"},
      {{.Width = 1 << 15, .Height = 1 << 15, .Pixels = some}, "image larger than the 2^28-pixel limit"},
      {{.Width = 1000, .Height = 1000, .Pixels = some}, "the file is too short for the image size in its header"},
      {{.Width = 4000, .Height = 4000, .Bits = 8, .Compression = 1, .Palette = kGreys, .Pixels = {0, 1}},
       "the file is too short for the image size in its header"},
      {{.Bits = 8, .ColorsUsed = 100000, .Pixels = some}, "the colour table runs past the end of the file"},
  };
  for (const auto& c : cases) {
    Loaded l;
    test::ReadBytes(test::BuildBmp(c.Spec), ftBmp, l);
    EXPECT_TRUE(l.Aborted) << c.Reason;
    EXPECT_EQ(l.Reason, c.Reason);
  }
}

TEST(BmpRead, DamagedStartsAndEndsFail) {
  Loaded notBmp, truncated;
  // Width 2 at 24 bits stores 6 bytes padded to 8 per row, so 3 rows take 24 bytes.
  auto bytes = test::BuildBmp({.Width = 2, .Height = 3, .Pixels = Row(24, 0x80)});
  // A broken signature must fail before any parameter is touched, so the preset width 77 survives.
  bytes[0] = 'X';
  notBmp.Params.Width = 77;
  test::ReadBytes(bytes, ftBmp, notBmp);
  EXPECT_TRUE(notBmp.Aborted);
  EXPECT_EQ(notBmp.Params.Width, 77);
  bytes[0] = 'B';
  // Dropping 4 bytes leaves 20: two whole rows and part of the third.
  bytes.resize(bytes.size() - 4);
  test::ReadBytes(bytes, ftBmp, truncated);
  EXPECT_TRUE(truncated.Aborted);
  EXPECT_EQ(truncated.Reason, "the file ends before the last row");
  // The rows read before the end stay.
  EXPECT_EQ(truncated.Bitmap.GetPixel(0, 2).Red, 0x80);
  // The first two stored rows are the bottom raster rows 2 and 1; pixel 1 of the top row, whose
  // bytes were cut, still reads 0.
  EXPECT_EQ(truncated.Bitmap.GetPixel(1, 0).Red, 0);
}

TEST(BmpRead, HeaderOnlyLeavesTheRasterAlone) {
  Loaded l;
  // A 3x3 raster set beforehand shows whether the reader touched it.
  l.Bitmap = TBitmap(3, 3);
  test::ReadBytes(test::BuildBmp({.Width = 5, .Height = 4, .Bits = 4, .Palette = kGreys, .Pixels = Row(16, 0)}),
                  ftBmp, l, 0, true);
  ASSERT_FALSE(l.Aborted);
  EXPECT_EQ(l.Params.Width, 5);
  EXPECT_EQ(l.Params.Height, 4);
  EXPECT_EQ(l.Params.BitsPerSample, 4);
  EXPECT_EQ(l.Params.ColorMapCount(), 16);
  EXPECT_EQ(l.Bitmap.Width(), 3);
}

TEST(BmpRead, ProgressRisesAndAbortingKeepsTheRowsRead) {
  const TBitmap picture = test::PatternBitmap(4, 4);
  TImageParams params;
  const auto bytes = test::WriteBmpBytes(picture, params);
  TByteSpanStream stream(bytes.data(), std::int64_t(bytes.size()));
  TLocalProgress progress;
  std::vector<int> seen;
  // The handler records every percentage and fails the link once it reaches 50. With 4 rows each
  // row is 25 per cent, so the reader reports 0, 25 and 50 and stops after two rows.
  progress.Link.Handler = [&](void*, int p) {
    seen.push_back(p);
    if (p >= 50) progress.Link.Fail("stopped by the user");
  };
  TBitmap out;
  TImageParams readParams;
  // Called directly rather than through the codec table.
  ReadBmpStream(stream, out, 0, false, progress.Link, readParams, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 50}));
  // Rows are read bottom first, so raster rows 3 and 2 are done and row 0 keeps its default black.
  EXPECT_EQ(out.GetPixel(0, 3), picture.GetPixel(0, 3));
  EXPECT_EQ(out.GetPixel(0, 2), picture.GetPixel(0, 2));
  EXPECT_EQ(out.GetPixel(0, 0), TBgrTriple{});
}

// A stream that accepts only so many bytes, like a full disk.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(std::int64_t room) : room_(room) {}
  // Writes at most what remains before room_, counted from the current position, and returns 0
  // once that is used up or passed, so the writer sees a short write.
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const std::int64_t n = std::min(count, room_ - Position());
    return n <= 0 ? 0 : TMemoryStream::Write(buffer, n);
  }
 private:
  std::int64_t room_;
};

TEST(BmpWrite, DepthFollowsBitsAndSamples) {
  const TBitmap picture = test::PatternBitmap(9, 5);
  const struct {
    int BitsPerSample, SamplesPerPixel, FileBits, Colours;
  } cases[] = {{8, 3, 24, 0}, {8, 1, 8, 256}, {4, 3, 4, 16}, {1, 3, 1, 2}, {16, 3, 24, 0}};
  for (const auto& c : cases) {
    TImageParams params;
    params.BitsPerSample = c.BitsPerSample;
    params.SamplesPerPixel = c.SamplesPerPixel;
    const auto bytes = test::WriteBmpBytes(picture, params);
    ASSERT_GT(bytes.size(), 54u);
    // Byte 28 is the bits field, 14 bytes into the header that follows the 14-byte file header.
    // Bytes 46 to 48 are the low part of the colours-used field at 14 + 32.
    EXPECT_EQ(bytes[28], c.FileBits);
    EXPECT_EQ(bytes[46] | (bytes[47] << 8) | (bytes[48] << 16), c.Colours);
    // The writer also leaves the table it chose in the parameters.
    EXPECT_EQ(params.ColorMapCount(), c.Colours);
  }
}

TEST(BmpWrite, HeaderFieldsAreFilledInAtTheEnd) {
  const TBitmap picture = test::PatternBitmap(3, 2);
  TImageParams params;
  params.DpiX = 72;
  params.DpiY = 300;
  TMemoryStream stream;
  // The prefix checks that header offsets and sizes count from where the bitmap starts, not from
  // the stream's start.
  stream.Write("prefix", 6);
  TLocalProgress progress;
  WriteBmpStream(stream, picture, params, progress.Link);
  ASSERT_FALSE(progress.Aborted);
  const auto& d = stream.Data();
  auto u32 = [&](std::size_t at) { return std::uint32_t(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24)); };
  const std::size_t s = 6;
  // The file size excludes the prefix.
  EXPECT_EQ(u32(s + 2), d.size() - s);
  EXPECT_EQ(u32(s + 10), 54u);
  // Image size: 3 pixels of 3 bytes is 9, padded to 12, times 2 rows.
  EXPECT_EQ(u32(s + 14 + 20), 2u * 12u);
  // 72 and 300 dpi become 2835 and 11811 pixels per metre.
  EXPECT_EQ(u32(s + 14 + 24), 2835u);
  EXPECT_EQ(u32(s + 14 + 28), 11811u);
  EXPECT_EQ(u32(s + 14 + 36), 16777216u);
  // After patching the header, the writer leaves the stream at its end.
  EXPECT_EQ(stream.Position(), std::int64_t(d.size()));
}

TEST(BmpWrite, CoreHeaderWritesUncompressedRowsWithThreeByteEntries) {
  const TBitmap picture = test::PatternBitmap(6, 3);
  TImageParams params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  // Version 2 asks for the 12-byte core header; the requested RLE compression is not used with it,
  // as the file size below shows.
  params.BmpVersion = 2;
  params.BmpCompression = 1;
  const auto bytes = test::WriteBmpBytes(picture, params);
  EXPECT_EQ(bytes[14], 12);
  EXPECT_EQ(bytes[24], 8);
  // A 14-byte file header, a 12-byte header, 256 three-byte table entries, and 3 rows of 6
  // one-byte pixels padded to 8.
  EXPECT_EQ(bytes.size(), 14u + 12u + 256u * 3u + 3u * 8u);
}

TEST(BmpWrite, OneBitKeepsTwoColoursAndDithersMore) {
  TBitmap twoColours(8, 2);
  twoColours.Fill(RgbColor(200, 180, 0));
  // Exactly two colours become the table: the set pixel's colour first, then the fill.
  twoColours.SetPixel(3, 1, {10, 0, 60});
  TImageParams params;
  params.BitsPerSample = 1;
  test::WriteBmpBytes(twoColours, params);
  ASSERT_EQ(params.ColorMapCount(), 2);
  EXPECT_EQ(params.ColorMap[0], (TBgrTriple{10, 0, 60}));
  EXPECT_EQ(params.ColorMap[1], (TBgrTriple{0, 180, 200}));

  TImageParams ditherParams;
  ditherParams.BitsPerSample = 1;
  // A pattern with more colours gets a black and white table instead.
  test::WriteBmpBytes(test::PatternBitmap(8, 2), ditherParams);
  EXPECT_EQ(ditherParams.ColorMap, (std::vector<TBgrTriple>{{0, 0, 0}, {255, 255, 255}}));

  // A 1-bit raster with one white pixel at x 12 (13 pixels need 2 bytes, padded to 4) must read
  // back unchanged.
  TBitmap mono(13, 3, pxMono1);
  mono.SetPixel(12, 0, {255, 255, 255});
  TImageParams monoParams;
  monoParams.BitsPerSample = 1;
  Loaded back;
  test::ReadBytes(test::WriteBmpBytes(mono, monoParams), ftBmp, back);
  EXPECT_TRUE(back.Bitmap == mono);
}

TEST(BmpWrite, FailuresAreReported) {
  TImageParams params;
  // 100 bytes of room is less than the header plus 20 rows of 60 pixel bytes need.
  TFullStream full(100);
  TLocalProgress progress;
  WriteBmpStream(full, test::PatternBitmap(20, 20), params, progress.Link);
  EXPECT_TRUE(progress.Aborted);
  EXPECT_NE(progress.Reason.find("short write"), std::string::npos);

  bool aborted = false;
  // An empty raster aborts the write.
  test::WriteBmpBytes(TBitmap(), params, &aborted);
  EXPECT_TRUE(aborted);
  TImageParams core;
  core.BmpVersion = 2;
  // A width of 70000 is beyond the 16 bits of the core header's width field; this write must
  // abort.
  test::WriteBmpBytes(TBitmap(70000, 1), core, &aborted);
  EXPECT_TRUE(aborted);
}

}  // namespace
}  // namespace pictavo
