/*
 * Tests the PNM reader and writer through in-memory byte buffers. Text builds a file from an ASCII
 * header plus raw raster bytes, Read decodes it with ReadPnmStream and records any abort as a
 * failure, and Written encodes a bitmap with WritePnmStream into a string for exact comparison.
 * The reader tests cover scaling by the header maximum, inversion of bitmaps, comment collection,
 * zero sizes and refused files. The writer tests pin the header layout and check that written
 * files read back unchanged.
 */
#include <gtest/gtest.h>

#include "formats/pnm.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Each raster value is truncated to one byte and appended after the header characters; an empty
// raster gives a file that is only the header.
std::vector<std::uint8_t> Text(const std::string& header, const std::vector<int>& raster = {}) {
  std::vector<std::uint8_t> v(header.begin(), header.end());
  for (int b : raster) v.push_back(std::uint8_t(b));
  return v;
}

// EXPECT_FALSE does not stop the test, so the bitmap is still returned after an abort and the
// caller's checks fail with the reason already printed.
TBitmap Read(const std::vector<std::uint8_t>& file, TImageParams& params) {
  TBitmap bmp;
  const auto r = ReadBytes(ReadPnmStream, file, bmp, params);
  EXPECT_FALSE(r.Aborted) << r.Reason;
  return bmp;
}

TBgrTriple Gray(std::uint8_t v) { return {v, v, v}; }

TEST(PnmRead, BinaryPixmapSwapsToBlueGreenRed) {
  TImageParams params;
  // The file stores red, green, blue, but TBgrTriple lists blue first, so the red file pixel
  // 0xFF,0,0 compares as {0, 0, 255}.
  const TBitmap bmp = Read(Text("P6 2 1 255\n", {0xFF, 0, 0, 0, 0xFF, 0}), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{0, 0, 255}));
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{0, 255, 0}));
  EXPECT_EQ(params.SamplesPerPixel, 3);
  EXPECT_EQ(params.ColorMapCount(), 0);
}

// Each sample becomes sample*255/maximum, truncated: 7 of 15 gives 119, 500 of 1000 gives 127, and
// 32768 of 65535 gives 127. Maxima above 255 take two big-endian bytes per sample, for example
// 0x03E8 = 1000. A sample of 200 above a maximum of 15 comes out as 255.
TEST(PnmRead, EverySampleIsScaledByTheMaximum) {
  struct Case {
    std::vector<std::uint8_t> file;
    std::vector<TBgrTriple> pixels;
  } cases[] = {
      {Text("P5 3 1 15\n", {15, 7, 0}), {Gray(255), Gray(119), Gray(0)}},
      {Text("P6 1 1 15\n", {15, 7, 1}), {{17, 119, 255}}},
      {Text("P5 2 1 1000\n", {0x03, 0xE8, 0x01, 0xF4}), {Gray(255), Gray(127)}},
      {Text("P6 1 1 65535\n", {0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF}), {{0, 127, 255}}},
      {Text("P2 3 1 15\n15 7\n0\n"), {Gray(255), Gray(119), Gray(0)}},
      {Text("P3 1 1 65535 65535 32768 255\n"), {{0, 127, 255}}},
      {Text("P5 1 1 15\n", {200}), {Gray(255)}},  // past the maximum
  };
  for (const Case& c : cases) {
    TImageParams params;
    const TBitmap bmp = Read(c.file, params);
    // ASSERT stops this case before GetPixel indexes past a narrower bitmap.
    ASSERT_EQ(bmp.Width(), std::int32_t(c.pixels.size()));
    for (std::size_t x = 0; x < c.pixels.size(); ++x)
      EXPECT_EQ(bmp.GetPixel(std::int32_t(x), 0), c.pixels[x]) << std::string(c.file.begin(), c.file.begin() + 8);
  }
}

TEST(PnmRead, BitmapsInvertIntoWhiteSetBits) {
  TImageParams params;
  // Characters other than 0 and 1 are skipped, rows need no line ends.
  TBitmap bmp = Read(Text("P1 3 2\n0 1 0x10\n1"), params);
  ASSERT_EQ(bmp.PixelFormat(), pxMono1);
  // A file 1 means black, so row "0 1 0" reads as set bits 1,0,1, which is 0xA0 in the top three
  // bits. The 'x' is skipped.
  EXPECT_EQ(bmp.RowStart(0)[0] & 0xE0, 0xA0);
  // The second row takes "10" from the first line and "1" from the next; its file bits 1,0,1
  // invert to 0,1,0, which is 0x40.
  EXPECT_EQ(bmp.RowStart(1)[0] & 0xE0, 0x40);
  bmp = Read(Text("P4 10 1\n", {0x5A, 0x40}), params);
  // The raw byte 0x5A inverts to 0xA5. Width 10 needs a second byte, whose top two bits 01 invert
  // to 10.
  EXPECT_EQ(bmp.RowStart(0)[0], 0xA5);
  EXPECT_EQ(bmp.RowStart(0)[1] & 0xC0, 0x80);
  EXPECT_EQ(params.BitsPerSample, 1);
}

TEST(PnmRead, CommentsAreKeptTrimmed) {
  TImageParams params;
  // Comments keep their order and lose surrounding blanks, and "#x" directly after a number still
  // counts as one.
  Read(Text("P5\n#  made here \n3 #x\n1\n# last\n255\n", {1, 2, 3}), params);
  EXPECT_EQ(params.PxmComments, (std::vector<std::string>{"made here", "x", "last"}));
  // A comment may follow the magic or a number with no space between.
  for (const char* header : {"P5#note\n2 1\n255\n", "P5 2#note\n1 255\n"}) {
    SCOPED_TRACE(header);
    TImageParams p;
    TBitmap bmp;
    const auto r = ReadBytes(ReadPnmStream, Text(header, {7, 9}), bmp, p);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(p.PxmComments, std::vector<std::string>{"note"});
    // The second sample is 9, so ending a comment at its line end leaves the raster in place.
    EXPECT_EQ(bmp.GetPixel(1, 0).Red, 9);
  }
}

TEST(PnmRead, CommentsBetweenAsciiSamplesAreNoSamples) {
  TImageParams params;
  // "# 10 20" and "#9" are comments, so only 7 and 8 are samples.
  TBitmap bmp = Read(Text("P2 2 1 255\n# 10 20\n7 #9\n8"), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), Gray(7));
  EXPECT_EQ(bmp.GetPixel(1, 0), Gray(8));
  bmp = Read(Text("P1 2 1\n# 11\n0#1\n1"), params);
  // "0#1" gives one bit 0 and a comment, then "1" follows; the inverted bits 1,0 give 0x80.
  EXPECT_EQ(bmp.RowStart(0)[0] & 0xC0, 0x80);
}

TEST(PnmRead, ZeroSizesAreReadAgain) {
  TImageParams params;
  // The width 0 is read again as 2 and the height 0 as 1, leaving 255 as the maximum.
  const TBitmap bmp = Read(Text("P5 0 2 0 1 255\n", {9, 8}), params);
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Height(), 1);
}

// Each file must abort with a reason containing the phrase. "P5 2 2 1000" needs 8 two-byte samples
// but gets 6. 30000x30000 is 900,000,000 pixels, above 2^28 = 268,435,456. 10000x10000 is below
// that limit, so it fails only on its one-byte raster.
TEST(PnmRead, RefusesBadHeadersAndShortRasters) {
  struct Case {
    std::string file;
    const char* reason;
  } cases[] = {
      {"", "width and height"},
      {"P6 2", "width and height"},
      {"P6 x 2 255\n", "width and height"},
      {"P7 2 2 255\n", "unknown anymap type"},
      {"P5 2 1 0\n\x01\x02", "maximum sample value"},
      {"P5 2 1 70000\n\x01\x02\x03\x04", "maximum sample value"},
      {"P5 2 1 abc\n\x01\x02", "maximum sample value"},
      {"P6 2 1 255\n\x01\x02\x03\x04", "ends before the last row"},
      {"P5 2 2 1000\n\x01\x02\x03\x04\x05\x06", "ends before the last row"},
      {"P3 2 1 255 1 2 3 4 5\n", "ends before the last row"},
      {"P1 5 1 0 1", "ends before the last row"},
      {"P4 30000 30000\n", "2^28-pixel limit"},
      {"P5 10000 10000 255\n\x01", "ends before the last row"},
  };
  for (const Case& c : cases) {
    TBitmap bmp(3, 3);
    TImageParams params;
    const auto r = ReadBytes(ReadPnmStream, Text(c.file), bmp, params);
    EXPECT_TRUE(r.Aborted) << c.file;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.file << ": " << r.Reason;
  }
}

TEST(PnmRead, HeaderOnlyLeavesTheRaster) {
  TBitmap bmp(3, 3);
  TImageParams params;
  // With the final true only the header is read: the parameters are filled while the 3x3 bitmap
  // keeps its size.
  ASSERT_FALSE(ReadBytes(ReadPnmStream, Text("P2 640 480 65535\n"), bmp, params, true).Aborted);
  EXPECT_EQ(params.Width, 640);
  EXPECT_EQ(params.BitsPerSample, 8);
  EXPECT_EQ(params.SamplesPerPixel, 1);
  EXPECT_EQ(bmp.Width(), 3);
}

std::string Written(const TBitmap& bmp, TImageParams& params) {
  const auto bytes = WriteBytes(WritePnmStream, bmp, params);
  return std::string(bytes.begin(), bytes.end());
}

TEST(PnmWrite, HeaderLayoutWithComments) {
  TBitmap bmp(2, 1);
  bmp.SetPixel(0, 0, {3, 2, 1});
  TImageParams params;
  params.PxmComments = {"a", "b"};
  // Each comment is written as "# text" followed by an empty line, and the pixel {3,2,1} comes out
  // in file order 01 02 03.
  EXPECT_EQ(Written(bmp, params), "P6 \n# a\n\n# b\n2 1 255\n" + std::string("\x01\x02\x03\0\0\0", 6));
  // A line break inside a comment starts another comment line.
  params.PxmComments = {"x\ny"};
  // Only the first 19 characters are compared, so the split comment is checked without the raster.
  EXPECT_EQ(Written(bmp, params).substr(0, 19), "P6 \n# x\n\n# y\n2 1 25");
}

TEST(PnmWrite, GrayAndBitmapVariants) {
  TBitmap bmp(3, 1);
  bmp.Fill(RgbColor(10, 20, 30));
  bmp.SetPixel(1, 0, {255, 255, 255});
  TImageParams params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  // (21*10 + 71*20 + 7*30) / 100 = 1840 / 100 = 18, the gray value the test expects for
  // RgbColor(10, 20, 30).
  const char dark = char((21 * 10 + 71 * 20 + 7 * 30) / 100);
  EXPECT_EQ(Written(bmp, params), "P5 3 1 255\n" + std::string({dark, char(GrayValue(255, 255, 255)), dark}));

  // Two colours: the darker black, the lighter white, 1 bits black in the file.
  params.BitsPerSample = 1;
  const std::string bits = Written(bmp, params);
  ASSERT_EQ(bits.size(), 8u);
  EXPECT_EQ(bits.substr(0, 7), "P4 3 1\n");
  // Dark, white, dark are written as file bits 1,0,1, which is 0xA0.
  EXPECT_EQ(bits[7] & 0xE0, 0xA0);
  TBitmap mono(9, 1, pxMono1);
  mono.SetPixel(8, 0, {255, 255, 255});
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  // A pxMono1 bitmap is written as P4 even though the parameters ask for 8-bit RGB. Pixels 0 to 7
  // are black (0xFF), pixel 8 is white (bit 0), and the seven padding bits come out as 1, giving
  // 0x7F.
  EXPECT_EQ(Written(mono, params), "P4 9 1\n" + std::string({char(0xFF), char(0x7F)}));
}

TEST(PnmWrite, ReadsBackWhatItWrites) {
  const TBitmap bmp = test::PatternBitmap(17, 5);
  TImageParams params;
  params.PxmComments = {"one", "two"};
  const auto bytes = WriteBytes(WritePnmStream, bmp, params);
  TImageParams read;
  // The round trip must reproduce both the bitmap and both comments.
  EXPECT_TRUE(Read(bytes, read) == bmp);
  EXPECT_EQ(read.PxmComments, params.PxmComments);
}

// Rows without padding are read several at a time; rows with padding one by one.
TEST(PnmRead, PixmapRowsWithAndWithoutPaddingReadBack) {
  for (const auto& [width, height] : {std::pair{4000, 50}, std::pair{4001, 7}, std::pair{4, 3}}) {
    const TBitmap bmp = test::PatternBitmap(width, height);
    TImageParams params;
    TImageParams read;
    // Each size uses fresh parameters, so every file is written with the writer's defaults before
    // being read back.
    EXPECT_TRUE(Read(WriteBytes(WritePnmStream, bmp, params), read) == bmp) << width << "x" << height;
  }
}

}  // namespace
}  // namespace pictavo
