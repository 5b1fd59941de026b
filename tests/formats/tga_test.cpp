/*
 * Tests that read Targa files built byte by byte and write pictures back to bytes through
 * ReadTgaStream and WriteTgaStream. TgaHeader produces the 18-byte header, by default an
 * uncompressed 2 x 2 24-bit picture (type 2), and Concat appends map and pixel bytes after it.
 * Read wraps ReadBytes and records a failure when the read aborts, though it still returns the
 * bitmap. For written files, PixelData skips the header, ID and colour map and drops the trailing
 * extension area and footer, so packet bytes can be compared directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/tga.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

// Header fields as plain ints; Bytes stores the 16-bit ones low byte first and leaves bytes 8 to
// 11 zero.
struct TgaHeader {
  int idLength = 0, mapType = 0, type = 2, mapFirst = 0, mapLength = 0, mapEntry = 0;
  int width = 2, height = 2, depth = 24, descriptor = 0;

  // Layout: 0 ID length, 1 map type, 2 image type, 3-4 first map index, 5-6 map length, 7 map
  // entry bits, 12-15 width and height, 16 depth, 17 descriptor.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> h(18, 0);
    h[0] = std::uint8_t(idLength);
    h[1] = std::uint8_t(mapType);
    h[2] = std::uint8_t(type);
    h[3] = std::uint8_t(mapFirst), h[4] = std::uint8_t(mapFirst >> 8);
    h[5] = std::uint8_t(mapLength), h[6] = std::uint8_t(mapLength >> 8);
    h[7] = std::uint8_t(mapEntry);
    h[12] = std::uint8_t(width), h[13] = std::uint8_t(width >> 8);
    h[14] = std::uint8_t(height), h[15] = std::uint8_t(height >> 8);
    h[16] = std::uint8_t(depth);
    h[17] = std::uint8_t(descriptor);
    return h;
  }
};

// a is taken by value, so the caller's vector is not changed.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TBitmap Read(const std::vector<std::uint8_t>& file, TImageParams& params) {
  TBitmap bmp;
  const auto r = ReadBytes(ReadTgaStream, file, bmp, params);
  EXPECT_FALSE(r.Aborted) << r.Reason;
  return bmp;
}

// Pixels of a 2 x 2 picture as stored: first row stored (B,G,R) 1 2, second 3 4.
const std::vector<std::uint8_t> kFourPixels = Bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});

// Bit 0x20 stores rows top to bottom and bit 0x10 stores columns right to left; with 0x00 the
// second stored row is the top, so the top-left pixel is 3.
TEST(TgaRead, OriginBitsPlaceRowsAndColumns) {
  struct Case {
    int descriptor;
    std::uint8_t topLeft, topRight, bottomLeft;
  } cases[] = {{0x00, 3, 4, 1}, {0x20, 1, 2, 3}, {0x10, 4, 3, 2}, {0x30, 2, 1, 4}};
  for (const Case& c : cases) {
    TgaHeader h;
    h.descriptor = c.descriptor;
    TImageParams params;
    const TBitmap bmp = Read(Concat(h.Bytes(), kFourPixels), params);
    EXPECT_EQ(bmp.GetPixel(0, 0).Red, c.topLeft) << c.descriptor;
    EXPECT_EQ(bmp.GetPixel(1, 0).Red, c.topRight) << c.descriptor;
    EXPECT_EQ(bmp.GetPixel(0, 1).Red, c.bottomLeft) << c.descriptor;
  }
  // A mirrored 1-bit row keeps its width's bits.
  TgaHeader mono;
  // 0xC0 holds the bits 110 for three pixels; mirrored they become 011, which is 0x60 in the top
  // three bits.
  mono.type = 3, mono.depth = 1, mono.width = 3, mono.height = 1, mono.descriptor = 0x10;
  TImageParams params;
  const TBitmap bmp = Read(Concat(mono.Bytes(), Bytes({0xC0})), params);
  EXPECT_EQ(bmp.RowStart(0)[0] & 0xE0, 0x60);
}

// Type 10 is run-length true colour; 0x82 sets the run bit with count 2+1=3, and 0x00 is a raw
// packet of one pixel.
TEST(TgaRead, RunPacketsCarryOverIntoTheNextRow) {
  TgaHeader h;
  h.type = 10;
  h.descriptor = 0x20;
  // A run of 3 (two pixels of row 0, one of row 1), then a raw packet of 1.
  const auto data = Bytes({0x82, 9, 8, 7, 0x00, 5, 6, 7});
  TImageParams params;
  const TBitmap bmp = Read(Concat(h.Bytes(), data), params);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{9, 8, 7}));
  EXPECT_EQ(bmp.GetPixel(0, 1), (TBgrTriple{9, 8, 7}));
  EXPECT_EQ(bmp.GetPixel(1, 1), (TBgrTriple{5, 6, 7}));
  EXPECT_TRUE(params.TgaCompressed);

  // A run that reaches past the last row stays inside the raster.
  TImageParams more;
  // 0xFF asks for a run of 128 over four pixels; the test only checks that the last pixel is
  // written.
  const TBitmap over = Read(Concat(h.Bytes(), Bytes({0xFF, 1, 2, 3})), more);
  EXPECT_EQ(over.GetPixel(1, 1), (TBgrTriple{1, 2, 3}));
}

// The map covers indices 10 to 29, so pixel 12 reads stored entry 12-10=2, which is (2,102,202).
TEST(TgaRead, ColourMapFromItsFirstIndexOverTheColourCube) {
  TgaHeader h;
  h.mapType = 1, h.type = 1, h.mapFirst = 10, h.mapLength = 20, h.mapEntry = 24, h.depth = 8;
  h.width = 2, h.height = 1;
  std::vector<std::uint8_t> map;
  for (int i = 0; i < 20; ++i) map.insert(map.end(), {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i)});
  TImageParams params;
  const TBitmap bmp = Read(Concat(Concat(h.Bytes(), map), Bytes({12, 5})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{2, 102, 202}));
  // Entry 5 keeps the colour cube: r 0, g 1, b 1.
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{124, 60, 28}));
  // The count is the map length of 20, and index 10 holds the first stored entry.
  ASSERT_EQ(params.ColorMapCount(), 20);
  EXPECT_EQ(params.ColorMap[5], (TBgrTriple{124, 60, 28}));
  EXPECT_EQ(params.ColorMap[10], (TBgrTriple{0, 100, 200}));
  EXPECT_FALSE(params.TgaGrayLevel);
}

TEST(TgaRead, PixelDepthsAndMapEntrySizes) {
  TImageParams params;
  // 16 bits: blue in bits 0-4, green 5-9, red 10-14, each times 8; bit 15 ignored.
  TgaHeader h16;
  h16.depth = 16, h16.width = 1, h16.height = 1;
  // 0x8841 gives blue 1, green 2 and red 2 in 5-bit units, times 8 is 8, 16, 16; bit 15 is set and
  // has no effect.
  TBitmap bmp = Read(Concat(h16.Bytes(), Bytes({0x41, 0x88})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{8, 16, 16}));
  EXPECT_EQ(params.BitsPerSample, 5);
  // 15 bits: two bytes a pixel like 16, raw and run-length encoded.
  TgaHeader h15 = h16;
  h15.depth = 15, h15.width = 2;
  // 0x001F is blue 31 alone, times 8 is 248.
  bmp = Read(Concat(h15.Bytes(), Bytes({0x41, 0x88, 0x1F, 0x00})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{8, 16, 16}));
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{248, 0, 0}));
  h15.type = 10;
  // 0x81 is a run of two of 0x0841, the same colour as before with bit 15 clear.
  bmp = Read(Concat(h15.Bytes(), Bytes({0x81, 0x41, 0x08})), params);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{8, 16, 16}));
  // 32 bits: the fourth byte is ignored.
  TgaHeader h32 = h16;
  h32.depth = 32;
  bmp = Read(Concat(h32.Bytes(), Bytes({1, 2, 3, 4})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{1, 2, 3}));
  EXPECT_EQ(params.SamplesPerPixel, 4);
  // 8 bits without a map: gray.
  TgaHeader gray = h16;
  gray.type = 3, gray.depth = 8;
  bmp = Read(Concat(gray.Bytes(), Bytes({77})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{77, 77, 77}));
  EXPECT_TRUE(params.TgaGrayLevel);
  // 16-bit map entries, scaled like 16-bit pixels.
  TgaHeader mapped = h16;
  mapped.mapType = 1, mapped.type = 1, mapped.mapLength = 1, mapped.mapEntry = 16, mapped.depth = 8;
  // Entry 0x7C1F is blue 31 and red 31, green 0, so 248, 0, 248.
  bmp = Read(Concat(mapped.Bytes(), Bytes({0x1F, 0x7C, 0})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{248, 0, 248}));
}

// A map starting at 250 with 20 entries reaches 269; pixel 255 reads stored entry 5 and pixel 250
// stored entry 0, while the count still reports 20.
TEST(TgaRead, ColourMapPastEntry255IsReadAndDropped) {
  TgaHeader h;
  h.mapType = 1, h.type = 1, h.mapFirst = 250, h.mapLength = 20, h.mapEntry = 32, h.depth = 8;
  h.width = 2, h.height = 1;
  std::vector<std::uint8_t> map;
  for (int i = 0; i < 20; ++i) map.insert(map.end(), {std::uint8_t(i), 0, 0, 0});
  TImageParams params;
  const TBitmap bmp = Read(Concat(Concat(h.Bytes(), map), Bytes({255, 250})), params);
  EXPECT_EQ(bmp.GetPixel(0, 0).Blue, 5);
  EXPECT_EQ(bmp.GetPixel(1, 0).Blue, 0);
  EXPECT_EQ(params.ColorMapCount(), 20);
}

TEST(TgaRead, RefusesBadHeadersAndShortData) {
  TgaHeader zeroWidth;
  zeroWidth.width = 0;
  TgaHeader badType;
  badType.type = 4;
  TgaHeader badDepth;
  badDepth.depth = 12;
  TgaHeader badEntry;
  badEntry.mapType = 1, badEntry.mapLength = 2, badEntry.mapEntry = 12;
  TgaHeader huge;
  // 60000 x 60000 is 3.6 billion pixels, above 2^28.
  huge.width = 60000, huge.height = 60000;
  TgaHeader big;
  // 4000 x 4000 passes the size check, but its data stops after one run of 128 pixels.
  big.width = 4000, big.height = 4000;
  struct Case {
    std::vector<std::uint8_t> file;
    const char* reason;
  } cases[] = {
      {zeroWidth.Bytes(), "no width or height"},
      {badType.Bytes(), "image type or pixel depth"},
      {badDepth.Bytes(), "image type or pixel depth"},
      {Concat(badEntry.Bytes(), std::vector<std::uint8_t>(20, 0)), "colour map entry size"},
      {Concat(TgaHeader().Bytes(), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})), "ends before the last row"},
      {huge.Bytes(), "2^28-pixel limit"},
      {Concat(big.Bytes(), Bytes({0xFF, 0, 0, 0})), "ends before the last row"},
      {Bytes({0, 0, 2}), "header is truncated"},
  };
  for (const Case& c : cases) {
    TBitmap bmp(3, 3);
    TImageParams params;
    const auto r = ReadBytes(ReadTgaStream, c.file, bmp, params);
    EXPECT_TRUE(r.Aborted) << c.reason;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    // A refused read must leave the target bitmap at its earlier 3 x 3 size.
    EXPECT_EQ(bmp.Width(), 3) << c.reason;
  }
  // Rows decoded before the data ran out stay.
  TgaHeader h;
  // Top-down run-length data whose single run of two fills row 0 and then ends: the read aborts
  // but row 0 is kept.
  h.type = 10, h.descriptor = 0x20;
  TBitmap bmp;
  TImageParams params;
  EXPECT_TRUE(ReadBytes(ReadTgaStream, Concat(h.Bytes(), Bytes({0x81, 7, 7, 7})), bmp, params).Aborted);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{7, 7, 7}));
}

TEST(TgaRead, TellsAnymapsApart) {
  // Byte 2 is a newline, whose value 10 is the run-length true-colour type, and offset 16 holds
  // 24, yet this must not be taken for a Targa file.
  auto p6 = Bytes({'P', '6', '\n', '2', ' ', '1', ' ', '2', '5', '5', '\n', 0, 0, 0, 0, 0, 24, 0});
  TMemoryStream anymap(p6);
  EXPECT_FALSE(IsTgaStream(anymap));
  TMemoryStream tga(TgaHeader().Bytes());
  EXPECT_TRUE(IsTgaStream(tga));
  // Detection must leave the stream at its start.
  EXPECT_EQ(tga.Position(), 0);
}

// The written file's header, ID and pixel data up to the extension area.
std::vector<std::uint8_t> PixelData(const std::vector<std::uint8_t>& file) {
  // The map is skipped at 3 bytes per entry, since written maps use 24-bit entries.
  const std::size_t start = 18 + file[0] + (file[1] ? (file[5] | (file[6] << 8)) * 3 : 0);
  return {file.begin() + std::ptrdiff_t(start), file.end() - kTgaExtensionSize - kTgaFooterSize};
}

TEST(TgaWrite, RunLengthPacketsWithinEachRow) {
  struct Case {
    std::vector<TBgrTriple> row;
    std::vector<std::uint8_t> packets;
  } cases[] = {
      {{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, Bytes({0x82, 1, 2, 3})},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, Bytes({0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {{{1, 1, 1}, {2, 2, 2}, {2, 2, 2}}, Bytes({0x00, 1, 1, 1, 0x81, 2, 2, 2})},
  };
  for (const Case& c : cases) {
    TBitmap bmp(std::int32_t(c.row.size()), 1);
    for (std::size_t x = 0; x < c.row.size(); ++x) bmp.SetPixel(std::int32_t(x), 0, c.row[x]);
    TImageParams params;
    EXPECT_EQ(PixelData(WriteBytes(WriteTgaStream, bmp, params)), c.packets);
  }
  // 129 different pixels: a raw packet of 128 and one of 1.
  TBitmap wide(129, 2);
  for (int x = 0; x < 129; ++x) wide.SetPixel(x, 0, {std::uint8_t(x), 0, 0});
  TImageParams params;
  const auto data = PixelData(WriteBytes(WriteTgaStream, wide, params));
  // Raw packets hold at most 128 pixels, header 0x7F, so pixel 129 needs its own header 0x00 at
  // 1+128*3.
  EXPECT_EQ(data[0], 0x7F);
  EXPECT_EQ(data[1 + 128 * 3], 0x00);
  // The second row starts its own packet.
  EXPECT_EQ(data[2 + 129 * 3], 0xFF);
  EXPECT_EQ(data[6 + 129 * 3], 0x00);
}

TEST(TgaWrite, HeaderFooterAndDefaultExtension) {
  const TBitmap bmp = test::PatternBitmap(3, 2);
  TImageParams params;
  params.TgaCompressed = false;
  params.TgaXPos = 7;
  const auto file = WriteBytes(WriteTgaStream, bmp, params);
  // Uncompressed true colour gives type 2, the x origin's low byte is 7, and descriptor 0x20 marks
  // top-down rows.
  EXPECT_EQ(file[2], 2);
  EXPECT_EQ(file[8], 7);
  EXPECT_EQ(file[17], 0x20);
  // Top row first.
  EXPECT_EQ(file[19], bmp.GetPixel(0, 0).Blue);
  EXPECT_EQ(std::memcmp(&file[file.size() - 18], "TRUEVISION-XFILE.\0", 18), 0);
  const std::size_t ext = file.size() - kTgaExtensionSize - kTgaFooterSize;
  // The footer's first two bytes give the offset of the extension area.
  EXPECT_EQ(file[file.size() - 26] | (file[file.size() - 25] << 8), int(ext));
  auto u16 = [&](std::size_t at) { return file[ext + at] | (file[ext + at + 1] << 8); };
  // The extension area starts with its own size, 495; the pairs at 474 and 476 and at 478 and 480
  // default to 10000/10000 and 22000/10000.
  EXPECT_EQ(u16(0), 495);
  EXPECT_EQ(u16(474), 10000);
  EXPECT_EQ(u16(476), 10000);
  EXPECT_EQ(u16(478), 22000);
  EXPECT_EQ(u16(480), 10000);
}

TEST(TgaWrite, ExtensionFieldsRoundTrip) {
  TImageParams params;
  params.TgaAuthor = "A. Painter";
  params.TgaName = "job";
  params.TgaDate = 45000.5 + 61.0 / 86400;  // 2023-03-15 12:01:01
  params.TgaBackground = {10, 20, 30};
  params.TgaAspectRatio = 1.25;
  params.TgaGamma = 8.5;  // too large for 16 bits over 10000
  params.TgaDescription = "first";
  TImageParams read;
  Read(WriteBytes(WriteTgaStream, test::PatternBitmap(2, 2), params), read);
  EXPECT_EQ(read.TgaAuthor, "A. Painter");
  EXPECT_EQ(read.TgaName, "job");
  EXPECT_NEAR(read.TgaDate, params.TgaDate, 1e-9);
  EXPECT_EQ(read.TgaBackground, params.TgaBackground);
  EXPECT_DOUBLE_EQ(read.TgaAspectRatio, 1.25);
  EXPECT_DOUBLE_EQ(read.TgaGamma, 8.5);
  EXPECT_EQ(read.TgaDescription, "first");
}

// Month 13 is not a real date, so reading falls back to TodayAsDateTime.
TEST(TgaRead, ImpossibleDateLeavesToday) {
  TImageParams params;
  params.TgaDate = 45000;
  auto file = WriteBytes(WriteTgaStream, test::PatternBitmap(2, 2), params);
  const std::size_t ext = file.size() - kTgaExtensionSize - kTgaFooterSize;
  file[ext + 367] = 13;  // month
  TImageParams read;
  Read(file, read);
  EXPECT_EQ(read.TgaDate, TodayAsDateTime());
}

TEST(TgaWrite, DescriptionDoesNotGrowFromSaveToSave) {
  TImageParams params;
  params.TgaDescription = "note";
  const TBitmap bmp = test::PatternBitmap(2, 2);
  for (int i = 0; i < 3; ++i) {
    const auto file = WriteBytes(WriteTgaStream, bmp, params);
    // ID length 5 is "note" plus a terminating zero, and it stays 5 after reading back and writing
    // again.
    EXPECT_EQ(file[0], 5);
    Read(file, params);
    EXPECT_EQ(params.TgaDescription, "note");
  }
  params.TgaDescription.assign(400, 'x');
  const auto file = WriteBytes(WriteTgaStream, bmp, params);
  // 400 characters are cut to a 255-byte ID whose last byte is the terminator, keeping 254
  // characters.
  EXPECT_EQ(file[0], 255);
  EXPECT_EQ(file[18 + 254], 0);
}

// Each case maps the requested bits, samples, gray and compression to the expected type, map and
// depth; 4-bit output is type 1 even though compression was asked for, and 6-bit gray becomes
// 8-bit gray.
TEST(TgaWrite, EveryDepthAndItsHeader) {
  const TBitmap bmp = test::FewColours(11, 5, 16);
  struct Case {
    int bits, samples;
    bool gray, compressed;
    int type, mapType, mapLength, depth;
  } cases[] = {
      {1, 1, false, true, 3, 0, 0, 1},  {4, 1, false, true, 1, 1, 16, 4},  {8, 1, false, true, 9, 1, 256, 8},
      {8, 1, true, false, 3, 0, 0, 8},  {8, 1, true, true, 11, 0, 0, 8},  {8, 3, false, true, 10, 0, 0, 24},
      {6, 1, true, true, 11, 0, 0, 8},
  };
  for (const Case& c : cases) {
    TImageParams params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    params.TgaGrayLevel = c.gray;
    params.TgaCompressed = c.compressed;
    const auto file = WriteBytes(WriteTgaStream, bmp, params);
    const std::string what = std::to_string(c.depth) + (c.gray ? " gray" : "");
    EXPECT_EQ(file[2], c.type) << what;
    EXPECT_EQ(file[1], c.mapType) << what;
    EXPECT_EQ(file[5] | (file[6] << 8), c.mapLength) << what;
    // Written maps always use 24-bit entries.
    EXPECT_EQ(file[7], c.mapType ? 24 : 0) << what;
    EXPECT_EQ(file[16], c.depth) << what;
    TImageParams read;
    const TBitmap back = Read(file, read);
    TBitmap want = bmp;
    // The expected picture follows the depth: dithered for 1 bit, GrayValue for gray, quantized
    // for 4 and 8 bits, unchanged for 24.
    if (c.depth == 1) {
      DitherToBlackWhite(want);
    } else if (c.gray) {
      for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
          const TBgrTriple p = bmp.GetPixel(x, y);
          const std::uint8_t g = GrayValue(p.Red, p.Green, p.Blue);
          want.SetPixel(x, y, {g, g, g});
        }
    } else if (c.depth != 24) {
      want = test::Quantized(bmp, 1 << c.depth);
      // Writing a mapped depth also leaves its palette in params.
      EXPECT_EQ(params.ColorMapCount(), 1 << c.depth) << what;
    }
    EXPECT_TRUE(back == want) << what;
  }
}

TEST(TgaWrite, OneBitRasterAtEveryDepth) {
  TBitmap mono(10, 3, pxMono1);
  mono.SetPixel(2, 1, {255, 255, 255});
  for (int bits : {1, 4, 8}) {
    TImageParams params;
    params.BitsPerSample = bits;
    params.SamplesPerPixel = 1;
    TImageParams read;
    const TBitmap back = test::AsRgb(Read(WriteBytes(WriteTgaStream, mono, params), read));
    // For 4 and 8 bits the mono raster is widened and quantized; for 1 bit it must come back
    // unchanged.
    const TBitmap want = bits == 1 ? test::AsRgb(mono) : test::Quantized(test::AsRgb(mono), 1 << bits);
    EXPECT_EQ(test::MaxChannelDiff(back, want), 0) << bits;
  }
  TImageParams params;
  TImageParams read;
  // Default params must also return the mono picture without loss.
  EXPECT_EQ(test::MaxChannelDiff(Read(WriteBytes(WriteTgaStream, mono, params), read), test::AsRgb(mono)), 0);
}

TEST(TgaWrite, RefusesSidesBeyondSixteenBits) {
  TImageParams params;
  test::TCodecResult r;
  // Height 65536 does not fit the 16-bit field, so nothing is written and the write aborts.
  EXPECT_TRUE(WriteBytes(WriteTgaStream, TBitmap(1, 65536), params, &r).empty());
  EXPECT_TRUE(r.Aborted);
}

}  // namespace
}  // namespace pictavo
