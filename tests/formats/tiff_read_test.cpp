// The reader on small hand-built files: tag rules, the photometric table, orientation,
// alpha, the EXIF directory and damaged or hostile files.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "formats/fax_encode.h"
#include "formats/install.h"
#include "formats/tiff_tags.h"
#include "imageio/codec_table.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

// Row-major 8-bit gray samples in which sample i holds i * 10, wrapping past 255. A 4 x 2 image
// gives 0, 10, ..., 70, so pixel (3, 1) is index 7 and reads 70.
std::vector<std::uint8_t> Gray8(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> v(std::size_t(w) * h);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::uint8_t(i * 10);
  return v;
}

TTiffRead& Read(const std::vector<std::uint8_t>& bytes, TTiffRead& r, bool mask = false) {
  ReadTiffBytes(bytes, r, mask);
  return r;
}

// ResolutionUnit 3 is centimetres, so 118 pixels per centimetre times 2.54 gives 299.72, which
// must come out as 299. A zero Y resolution leaves the default in place.
TEST(TiffReadTest, BigEndianPageNumberAndResolutionUnits) {
  TTiffBuilder b(true);
  b.Strip(2, 1, 8, 1, 1, {10, 200}).Short(tgPageNumber, {3, 10}).Short(tgResolutionUnit, {3});
  b.Rational(tgXResolution, 118, 1).Rational(tgYResolution, 0, 1).Rational(tgXPosition, 2, 1);
  TTiffRead r;
  Read(b.Bytes(), r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  EXPECT_EQ(r.Params.TiffPageNumber, 3);
  EXPECT_EQ(r.Params.TiffPageCount, 10);
  EXPECT_EQ(r.Params.DpiX, 299);
  EXPECT_EQ(r.Params.DpiY, DefaultDpiY());
  EXPECT_EQ(r.Params.TiffXPos, 5);
  EXPECT_EQ(r.Bitmap.GetPixel(1, 0), (TBgrTriple{200, 200, 200}));
}

// In centimetres the 4,000,000,000 per unit becomes about 10.16 billion per inch, which is beyond
// 2^31 - 1, so DpiX must saturate at the int32 maximum.
TEST(TiffReadTest, ResolutionsBeyondTheIntegerRangeAreClamped) {
  TTiffBuilder b;
  b.Strip(1, 1, 8, 1, 1, {0}).Short(tgResolutionUnit, {3}).Rational(tgXResolution, 4000000000u, 1);
  TTiffRead r;
  Read(b.Bytes(), r);
  EXPECT_EQ(r.Params.DpiX, std::numeric_limits<std::int32_t>::max());
}

// Zero, a count above the 2-row height and the all-ones value must each read as one strip that
// holds both rows. Pixel (3, 1) is sample 7, value 70, so it only matches when the second row was
// decoded.
TEST(TiffReadTest, RowsPerStripOfZeroOrBeyondTheHeightMeansOneStrip) {
  for (std::uint32_t rps : {0u, 1000u, 0xFFFFFFFFu}) {
    TTiffBuilder b;
    b.Strip(4, 2, 8, 1, 1, Gray8(4, 2)).Long(tgRowsPerStrip, {rps});
    TTiffRead r;
    Read(b.Bytes(), r);
    EXPECT_FALSE(r.Progress.Aborted) << rps << ": " << r.Progress.Reason;
    EXPECT_EQ(r.Bitmap.GetPixel(3, 1).Red, 70);
  }
}

// The three directories hold samples 0, 100 and 200. Index 2 picks the third. Index 3 is one past
// the end, so the read aborts, yet Count still reports all 3.
TEST(TiffReadTest, ImageIndexPicksADirectoryAndCountsAllOfThem) {
  TTiffBuilder b;
  for (std::uint8_t page = 0; page < 3; ++page) {
    if (page) b.NextImage();
    b.Strip(1, 1, 8, 1, 1, {std::uint8_t(page * 100)});
  }
  const std::vector<std::uint8_t> file = b.Bytes();
  TTiffRead third;
  third.Params.TiffImageIndex = 2;
  Read(file, third);
  EXPECT_FALSE(third.Progress.Aborted);
  EXPECT_EQ(third.Params.TiffImageCount, 3);
  EXPECT_EQ(third.Bitmap.GetPixel(0, 0).Red, 200);
  TTiffRead beyond;
  beyond.Params.TiffImageIndex = 3;
  Read(file, beyond);
  EXPECT_TRUE(beyond.Progress.Aborted);
  EXPECT_EQ(beyond.Count, 3);
}

// Bytes(0) links the last directory back to the first. A lone directory that points at itself must
// count once without aborting, and a ring of three must stop at 3.
TEST(TiffReadTest, DirectoryCyclesEndTheWalk) {
  TTiffBuilder self;
  self.Strip(1, 1, 8, 1, 1, {0});
  TTiffRead a;
  Read(self.Bytes(0), a);
  EXPECT_EQ(a.Count, 1);
  EXPECT_FALSE(a.Progress.Aborted);
  TTiffBuilder longer;
  longer.Strip(1, 1, 8, 1, 1, {0}).NextImage().Strip(1, 1, 8, 1, 1, {0}).NextImage().Strip(1, 1, 8, 1, 1, {0});
  TTiffRead b;
  Read(longer.Bytes(0), b);
  EXPECT_EQ(b.Count, 3);
}

// Photometric 2 with one 1-bit sample and Group 4 compression is taken as WhiteIsZero. The
// encoder's rows use 1 for black, while set bits in the pxMono1 bitmap are white, so 0xF0 comes
// back as 0x0F. At width 10, only the top two bits of the second byte are pixels, which is why
// that byte is masked with 0xC0.
TEST(TiffReadTest, BilevelRgbWithFaxCompressionReadsAsWhiteIsZero) {
  std::vector<std::uint8_t> fax;
  TFaxEncoder enc(feGroup4, 10);
  const std::uint8_t rows[2][2] = {{0xF0, 0x00}, {0x0F, 0xC0}};  // 1 = black
  for (const auto& row : rows) enc.EncodeRow(row, fax);
  enc.Finish(fax);
  TTiffBuilder b;
  b.Strip(10, 2, 1, 1, 2, fax).Short(tgCompression, {4});
  TTiffRead r;
  Read(b.Bytes(), r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  EXPECT_EQ(r.Params.TiffPhotometric, tpWhiteIsZero);
  EXPECT_EQ(r.Params.TiffCompression, tcG4Fax);
  ASSERT_EQ(r.Bitmap.PixelFormat(), pxMono1);
  EXPECT_EQ(r.Bitmap.RowStart(0)[0], 0x0F);
  EXPECT_EQ(r.Bitmap.RowStart(1)[0], 0xF0);
  EXPECT_EQ(r.Bitmap.RowStart(1)[1] & 0xC0, 0x00);
}

// Without a Software tag, a 16-bit sample keeps its high byte: 0x1234 gives 0x12, and
// little-endian 0x0FFF gives 0x0F. With the Software text of the first two cases, the same 0x0FFF
// is read as a 12-bit 4095 and gives 255. Samples of 2, 4 and 12 bits at their maximum all scale
// to 255.
TEST(TiffReadTest, GraySampleSizes) {
  const struct {
    std::uint16_t Bits;
    std::vector<std::uint8_t> Data;
    std::string Software;
    bool BigEndian;
    std::uint8_t Expected;
  } cases[] = {
      {16, {0xFF, 0x0F}, "Look@Molli v1.1 build", false, 255},  // 4095 of 12 bits
      {16, {0x0F, 0xFF}, "Look@Molli v1.1", true, 255},
      {16, {0xFF, 0x0F}, "", false, 0x0F},
      {16, {0xFF, 0xFF}, "", true, 255},
      {16, {0x12, 0x34}, "", true, 0x12},
      {4, {0xF0}, "", false, 255},  // 4-bit white stays white
      {2, {0xC0}, "", false, 255},
      {12, {0xFF, 0xF0}, "", true, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Bits << " bits, software '" << c.Software << "'");
    TTiffBuilder b(c.BigEndian);
    b.Strip(1, 1, c.Bits, 1, 1, c.Data);
    // An empty Software string means the tag is left out, not written empty.
    if (!c.Software.empty()) b.Ascii(tgSoftware, c.Software);
    TTiffRead r;
    Read(b.Bytes(), r);
    ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
    EXPECT_EQ(r.Bitmap.GetPixel(0, 0).Red, c.Expected);
  }
}

// The ColorMap holds all red values, then all green, then all blue, 16 bits each, and the high
// byte is kept. So map[1] = 0xFF00 makes entry 1 pure red, and map[256 + 2] = 0x8000 gives entry 2
// a green of 128. Pixels compare as blue, green, red.
TEST(TiffReadTest, PalettesOfOneAndEightBitsAndPaletteAlpha) {
  std::vector<std::uint16_t> map(3 * 256, 0);
  map[1] = 0xFF00;          // entry 1 red
  map[256 + 2] = 0x8000;    // entry 2 green 128
  TTiffBuilder eight;
  eight.Strip(3, 1, 8, 1, 3, {0, 1, 2}).Short(tgColorMap, map);
  TTiffRead a;
  Read(eight.Bytes(), a);
  ASSERT_FALSE(a.Progress.Aborted) << a.Progress.Reason;
  EXPECT_EQ(a.Params.ColorMapCount(), 256);
  EXPECT_EQ(a.Bitmap.GetPixel(1, 0), (TBgrTriple{0, 0, 255}));
  EXPECT_EQ(a.Bitmap.GetPixel(2, 0), (TBgrTriple{0, 128, 0}));

  // A one-bit palette shows its colours, and its ColorMap is shorter than 2^16 entries.
  TTiffBuilder one;
  // Width 9 at one bit per pixel needs two bytes. 0x40 sets pixel 1 and 0x80 sets pixel 8, both to
  // index 1, which the six-value map makes red. Pixel 2 is index 0, black.
  one.Strip(9, 1, 1, 1, 3, {0x40, 0x80}).Short(tgColorMap, {0, 0xFF00, 0, 0, 0, 0});
  TTiffRead b;
  Read(one.Bytes(), b);
  ASSERT_FALSE(b.Progress.Aborted) << b.Progress.Reason;
  EXPECT_EQ(b.Bitmap.PixelFormat(), pxRgb24);
  EXPECT_EQ(b.Bitmap.GetPixel(1, 0), (TBgrTriple{0, 0, 255}));
  EXPECT_EQ(b.Bitmap.GetPixel(8, 0), (TBgrTriple{0, 0, 255}));
  EXPECT_EQ(b.Bitmap.GetPixel(2, 0), (TBgrTriple{0, 0, 0}));

  TTiffBuilder alpha;
  // Each pixel has two samples, an index and an extra sample, with no ExtraSamples tag. The mask
  // receives 255 minus that sample, so 0 becomes 255 and 55 becomes 200.
  alpha.Strip(2, 1, 8, 2, 3, {1, 0, 2, 55}).Short(tgColorMap, map);
  TTiffRead c;
  Read(alpha.Bytes(), c, true);
  ASSERT_FALSE(c.Progress.Aborted) << c.Progress.Reason;
  EXPECT_EQ(c.Mask.Row(0)[0], 255);
  EXPECT_EQ(c.Mask.Row(0)[1], 200);
}

// Six ColorMap values give 6 / 3 = 2 entries, not the 65536 a 16-bit index could address. The
// count is taken from the map even though the read then aborts.
TEST(TiffReadTest, PaletteSizeIsClampedToTheColorMap) {
  TTiffBuilder b;
  b.Strip(1, 1, 16, 1, 3, {0, 0}).Short(tgColorMap, {1, 2, 3, 4, 5, 6});
  TTiffRead r;
  Read(b.Bytes(), r);
  EXPECT_EQ(r.Params.ColorMapCount(), 2);
  EXPECT_TRUE(r.Progress.Aborted);  // 16-bit palette indices cannot be shown
}

// ExtraSamples 2 marks the fourth sample as unassociated alpha, and it reaches the mask unchanged
// as 40 and 250. The samples R 1, G 2, B 3 compare as the triple {3, 2, 1}.
TEST(TiffReadTest, UnassociatedAlphaGoesIntoTheMask) {
  TTiffBuilder b;
  b.Strip(2, 1, 8, 4, 2, {1, 2, 3, 40, 4, 5, 6, 250}).Short(tgExtraSamples, {2});
  TTiffRead r;
  Read(b.Bytes(), r, true);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  EXPECT_EQ(r.Bitmap.GetPixel(0, 0), (TBgrTriple{3, 2, 1}));
  EXPECT_EQ(r.Mask.Row(0)[0], 40);
  EXPECT_EQ(r.Mask.Row(0)[1], 250);
}

TEST(TiffReadTest, OrientationTurnsTheImageUpright) {
  // Stored 3 x 2, pixel value 10 * (row * 3 + column).
  const std::vector<std::uint8_t> data = Gray8(3, 2);
  // Each expected lambda maps an upright output pixel back to a stored one. For example,
  // orientation 6 gives a 2 x 3 image whose pixel (0, 0) is stored(0, 1) = 30.
  auto stored = [](std::int32_t x, std::int32_t y) { return std::uint8_t((y * 3 + x) * 10); };
  const struct {
    std::uint16_t Orientation;
    bool Enabled;
    std::int32_t W, H;
    std::function<std::uint8_t(std::int32_t, std::int32_t)> Expected;
  } cases[] = {
      {2, true, 3, 2, [&](int x, int y) { return stored(2 - x, y); }},
      {3, true, 3, 2, [&](int x, int y) { return stored(2 - x, 1 - y); }},
      {4, true, 3, 2, [&](int x, int y) { return stored(x, 1 - y); }},
      {5, true, 2, 3, [&](int x, int y) { return stored(y, x); }},
      {6, true, 2, 3, [&](int x, int y) { return stored(y, 1 - x); }},
      {7, true, 2, 3, [&](int x, int y) { return stored(2 - y, 1 - x); }},
      {8, true, 2, 3, [&](int x, int y) { return stored(2 - y, x); }},
      {6, false, 3, 2, [&](int x, int y) { return stored(x, y); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "orientation " << c.Orientation << (c.Enabled ? "" : " disabled"));
    TTiffBuilder b;
    b.Strip(3, 2, 8, 1, 1, data).Short(tgOrientation, {c.Orientation});
    TTiffRead r;
    // With adjustment off, the tag is still reported but the pixels keep their stored layout.
    // Orientations 5 to 8 swap width and height, and the requested mask must follow the bitmap's
    // new size.
    r.Params.TiffEnableAdjustOrientation = c.Enabled;
    Read(b.Bytes(), r, true);
    EXPECT_EQ(r.Params.ExifOrientation, c.Orientation);
    ASSERT_EQ(r.Bitmap.Width(), c.W);
    ASSERT_EQ(r.Bitmap.Height(), c.H);
    EXPECT_TRUE(r.Mask.SameSize(c.W, c.H));
    for (std::int32_t y = 0; y < c.H; ++y)
      for (std::int32_t x = 0; x < c.W; ++x) EXPECT_EQ(r.Bitmap.GetPixel(x, y).Red, c.Expected(x, y)) << x << "," << y;
  }
}

TEST(TiffReadTest, ExifDirectoryAndShortInlineTexts) {
  TTiffBuilder b;
  // The EXIF directory is stored as plain data: a rational, a short pair, four characters, a short.
  std::vector<std::uint8_t> exposure = {1, 0, 0, 0, 125, 0, 0, 0};
  const std::uint32_t rational = b.Data(exposure);
  std::vector<std::uint8_t> dir = {4, 0};
  // Writes one 12-byte little-endian entry, which matches the builder's default order. Only the
  // low byte of type and count is written, so both must stay below 256.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    const std::uint8_t e[12] = {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0,
                                std::uint8_t(count), 0, 0, 0, std::uint8_t(value), std::uint8_t(value >> 8),
                                std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    dir.insert(dir.end(), e, e + 12);
  };
  entry(33434, 5, 1, rational);
  // Two shorts packed into the value field: 100 in the low half and 200 in the high half.
  entry(34855, 3, 2, 100 | (200u << 16));
  entry(36864, 7, 4, 0x30333230);  // "0230"
  entry(37385, 3, 1, 16);
  // Four zero bytes end the directory with a next-directory offset of 0.
  dir.insert(dir.end(), 4, 0);
  const std::uint32_t exif = b.Data(dir);
  b.Strip(1, 1, 8, 1, 1, {0}).Long(tgExifIfd, {exif}).Ascii(tgMake, "abc").Ascii(tgModel, "Model X1");
  TTiffRead r;
  Read(b.Bytes(), r);
  ASSERT_FALSE(r.Progress.Aborted) << r.Progress.Reason;
  // "abc" plus its terminator fits the 4-byte value field inline, while "Model X1" needs 9 bytes
  // and is stored out of line. Both texts come back with the trailing zero counted in the length.
  EXPECT_EQ(r.Params.ExifMake, std::string("abc", 4));
  EXPECT_EQ(r.Params.ExifModel, std::string("Model X1", 9));
  EXPECT_DOUBLE_EQ(r.Params.ExifExposureTime, 1.0 / 125);
  EXPECT_EQ(r.Params.ExifISOSpeedRatings[0], 100);
  EXPECT_EQ(r.Params.ExifISOSpeedRatings[1], 200);
  EXPECT_EQ(r.Params.ExifExifVersion, "0230");
  EXPECT_EQ(r.Params.ExifFlash, 16);
}

// A fifth argument of true reads parameters only. The 5 x 5 bitmap stays as it was, Width comes
// from the first directory, and count still covers both directories. The second call passes false
// with null params, and the test expects it to count 2 and leave the bitmap alone as well.
TEST(TiffReadTest, ParamsOnlyLeavesTheBitmapAndNoParamsOnlyCounts) {
  TTiffBuilder b;
  b.Strip(2, 2, 8, 1, 1, Gray8(2, 2)).NextImage().Strip(1, 1, 8, 1, 1, {0});
  const std::vector<std::uint8_t> file = b.Bytes();
  TMemoryStream s(file);
  TBitmap untouched(5, 5);
  TImageParams params;
  TLocalProgress progress;
  std::int32_t count = 0;
  ReadTiffStream(untouched, s, count, nullptr, true, progress.Link, &params);
  EXPECT_EQ(untouched.Width(), 5);
  EXPECT_EQ(params.Width, 2);
  EXPECT_EQ(count, 2);
  // The first read moved the stream, so it is rewound before the second one.
  s.Seek(0);
  ReadTiffStream(untouched, s, count, nullptr, false, progress.Link, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(untouched.Width(), 5);
}

// Size cases: 100000 x 100000 = 10^10 pixels is over 2^28 = 268435456. 10000 x 10000 = 10^8 is
// under the limit, but only 8 strip bytes back it. Tiles of 2^20 x 2^20 exceed 2^28 on their own.
// The PackBits strip has two 0x80 no-op bytes, then a header asking for four literal bytes with
// only one left.
TEST(TiffReadTest, DamagedAndHostileFilesAbortWithAReason) {
  const std::vector<std::uint8_t> strip = Gray8(4, 2);
  const struct {
    const char* Name;
    std::function<std::vector<std::uint8_t>()> Make;
    const char* Reason;  // empty: any reason
  } cases[] = {
      {"no byte order mark", [] { return std::vector<std::uint8_t>{'X', 'X', 42, 0, 8, 0, 0, 0}; }, ""},
      {"directory past the end", [] { return std::vector<std::uint8_t>{'I', 'I', 42, 0, 0, 1, 0, 0}; }, ""},
      {"strip past the end", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(tgStripOffsets, {99999}); return b.Bytes(); },
       "strip or tile offset past the end of the file"},
      {"short strip", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, {1, 2, 3, 4, 5}).Long(tgStripByteCounts, {5}); return b.Bytes(); },
       "strip or tile holds fewer bytes than its rows need"},
      {"fewer strips than rows", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(tgRowsPerStrip, {1}); return b.Bytes(); },
       "the file holds fewer strips than the image needs"},
      {"huge image", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(256, {100000}).Long(257, {100000}); return b.Bytes(); },
       "image larger than the 2^28-pixel limit"},
      {"far more pixels than data", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(256, {10000}).Long(257, {10000}); return b.Bytes(); },
       "the file is far too short for the image it declares"},
      {"zero width", [&] { TTiffBuilder b; b.Strip(0, 2, 8, 1, 1, strip); return b.Bytes(); }, ""},
      {"mixed bit depths", [&] { TTiffBuilder b; b.Strip(1, 1, 8, 3, 2, {1, 2, 3}).Short(258, {8, 8, 16}); return b.Bytes(); },
       "samples of different bit depths are not supported"},
      {"YCbCr without JPEG", [&] { TTiffBuilder b; b.Strip(1, 1, 8, 3, 6, {1, 2, 3}); return b.Bytes(); }, ""},
      {"strip table past the end", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Raw(tgStripOffsets, 4, 1u << 30, 16); return b.Bytes(); },
       "strip or tile tables lie past the end of the file"},
      {"zero tile size", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(tgTileWidth, {0}).Long(tgTileLength, {16}); return b.Bytes(); },
       "tile width and length must both be above 0"},
      {"huge tiles", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, strip).Long(tgTileWidth, {1u << 20}).Long(tgTileLength, {1u << 20}); return b.Bytes(); },
       "tile larger than the 2^28-pixel limit"},
      {"damaged LZW", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, {0xFF, 0xFF, 0xFF}).Short(tgCompression, {5}); return b.Bytes(); },
       "damaged LZW data"},
      {"PackBits short", [&] { TTiffBuilder b; b.Strip(4, 2, 8, 1, 1, {0x80, 0x80, 3, 1}).Short(tgCompression, {32773}); return b.Bytes(); },
       "PackBits data end inside a row"},
  };
  // The hooks go in first so the damaged-LZW case has a decoder to fail inside and can report its
  // own reason.
  InstallTiffLzwHooks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTiffRead r;
    Read(c.Make(), r);
    EXPECT_TRUE(r.Progress.Aborted);
    if (*c.Reason) {
      EXPECT_EQ(r.Progress.Reason, c.Reason);
    }
  }
}

// Five bytes for a 4 x 2 8-bit strip: the first row's four bytes are kept, so pixel (3, 0) reads
// 4. The fifth byte cannot complete row 2, so the read aborts.
TEST(TiffReadTest, ShortStripKeepsTheWholeRowsItHolds) {
  TTiffBuilder b;
  b.Strip(4, 2, 8, 1, 1, {1, 2, 3, 4, 5}).Long(tgStripByteCounts, {5});
  TTiffRead r;
  Read(b.Bytes(), r);
  EXPECT_TRUE(r.Progress.Aborted);
  EXPECT_EQ(r.Bitmap.GetPixel(3, 0).Red, 4);
}

// Both the process-wide hook and the per-read TiffLzwDecompress are cleared. The 7 x 7 bitmap must
// keep its size, so the abort comes before any resize. The hook is restored before the checks so
// later tests get the decoder back.
TEST(TiffReadTest, LzwWithoutAnyDecoderFailsBeforeTouchingPixels) {
  TTiffBuilder b;
  b.Strip(1, 1, 8, 1, 1, {0}).Short(tgCompression, {5});
  const TTiffLzwDecoder saved = ProcessLzwHooks().TiffDecoder;
  ProcessLzwHooks().TiffDecoder = nullptr;
  TTiffRead r;
  r.Params.TiffLzwDecompress = nullptr;
  r.Bitmap.SetSize(7, 7);
  Read(b.Bytes(), r);
  ProcessLzwHooks().TiffDecoder = saved;
  EXPECT_TRUE(r.Progress.Aborted);
  EXPECT_EQ(r.Bitmap.Width(), 7);
}

// A first-directory offset of 0 names no images: the result is Count 0 with no abort.
TEST(TiffReadTest, FirstDirectoryOffsetZeroIsAnEmptyFile) {
  TTiffRead r;
  Read({'I', 'I', 42, 0, 0, 0, 0, 0}, r);
  EXPECT_FALSE(r.Progress.Aborted);
  EXPECT_EQ(r.Count, 0);
}

// The codec writes after a 2-byte prefix with stream headers on, so bytes 2 to 5 read "TIFF".
// Reading from offset 2 must return the same bitmap and stop just before the 5-byte trailer.
// Reading from 0, where "xy" stands instead of the header, must abort.
TEST(TiffStreamHeaderTest, WrappedDataRoundTripsAndAMissingHeaderAborts) {
  InstallTiffCodecs();
  const TFormatCodec& codec = FormatCodec(ftTiff);
  const TBitmap source = PatternBitmap(6, 3);
  TMemoryStream stream;
  stream.WriteExact("xy", 2);
  TImageParams params;
  TLocalProgress progress;
  TWriteContext wctx;
  wctx.StreamHeaders = true;
  codec.Write(stream, source, params, progress.Link, wctx);
  stream.WriteExact("after", 5);
  ASSERT_FALSE(progress.Aborted);
  EXPECT_EQ(std::string(stream.Data().begin() + 2, stream.Data().begin() + 6), "TIFF");

  TReadContext rctx;
  rctx.StreamHeaders = true;
  TBitmap back;
  TImageParams readParams;
  stream.Seek(2);
  codec.Read(stream, back, readParams, progress.Link, rctx);
  EXPECT_FALSE(progress.Aborted) << progress.Reason;
  EXPECT_TRUE(back == source);
  EXPECT_EQ(stream.Position(), stream.Size() - 5);

  stream.Seek(0);
  codec.Read(stream, back, readParams, progress.Link, rctx);
  EXPECT_TRUE(progress.Aborted);
}

}  // namespace
}  // namespace pictavo::test
