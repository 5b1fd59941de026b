/*
 * Tests the PCX reader, writer and run-length encoder against hand-built files: a 128-byte header
 * with a known 16-entry palette, optionally followed by data and a 0x0C-tagged 256-entry palette,
 * so decoded pixels can be checked colour by colour. Reader tests cover lines, planes, 1-bit
 * rasters, data-size limits, damaged files and header-only reads. Writer tests read their own
 * files back, and the last test loads a block saved with stream headers.
 */
#include <gtest/gtest.h>

#include "formats/install.h"
#include "formats/pcx.h"
#include "imageio/image_io.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

// Byte 0 holds the 10 that marks a PCX file, 2 the encoding (the tests use 1 with runs and 0 with
// raw bytes), 3 the bits per plane, 8 to 11 the maxima, 65 the planes and 66 to 67 the bytes per
// line. All are little-endian, and the minima stay 0.
std::vector<std::uint8_t> Header(int bits, int planes, int width, int height, int bytesPerLine, int encoding = 1) {
  std::vector<std::uint8_t> h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = std::uint8_t(encoding);
  h[3] = std::uint8_t(bits);
  // With minima of 0, the maxima are width - 1 and height - 1, so a width of 3 stores 2.
  h[8] = std::uint8_t(width - 1);
  h[9] = std::uint8_t((width - 1) >> 8);
  h[10] = std::uint8_t(height - 1);
  h[11] = std::uint8_t((height - 1) >> 8);
  h[65] = std::uint8_t(planes);
  h[66] = std::uint8_t(bytesPerLine);
  h[67] = std::uint8_t(bytesPerLine >> 8);
  // Header palette: entry i = (i * 16, 255 - i * 16, i).
  for (int i = 0; i < 16; ++i) {
    // Entry i sits at offset 16 + 3i, red first.
    h[std::size_t(16 + 3 * i)] = std::uint8_t(i * 16);
    h[std::size_t(17 + 3 * i)] = std::uint8_t(255 - i * 16);
    h[std::size_t(18 + 3 * i)] = std::uint8_t(i);
  }
  return h;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 0x0C and a palette whose entry i is (i, 2i, 255 - i).
std::vector<std::uint8_t> BigPalette() {
  // The tag plus 768 colour bytes make 769, the tail the writer tests expect.
  std::vector<std::uint8_t> p{0x0C};
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i)});
  return p;
}

// TBgrTriple holds blue, green, red, so this is header entry i in reverse order.
TBgrTriple HeaderColour(int i) { return {std::uint8_t(i), std::uint8_t(255 - i * 16), std::uint8_t(i * 16)}; }

TEST(PcxRle, EncodesRunsSingleBytesAndPadding) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  } cases[] = {
      {Bytes({0xC5}), Bytes({0xC1, 0xC5, 0x00})},
      {Bytes({0x12, 0x34}), Bytes({0x12, 0x34})},
      {Bytes({0x07, 0x07, 0x07, 0xBF}), Bytes({0xC3, 0x07, 0xBF})},
      {std::vector<std::uint8_t>(64, 0x20), Bytes({0xFF, 0x20, 0x20})},
      {std::vector<std::uint8_t>(65, 0xD0), Bytes({0xFF, 0xD0, 0xC2, 0xD0, 0x00})},
      {Bytes({0xFF, 0xFF, 0x01}), Bytes({0xC2, 0xFF, 0x01, 0x00})},
  };
  // In these cases a lone byte of 0xC0 or more takes a 0xC1 count, runs stop at 63 (0xFF), lower
  // single bytes go bare, and every odd-length input gains a trailing 0x00.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(2 * c.in.size() + 1);
    // The encoder returns how many bytes it wrote, which trims the buffer.
    out.resize(std::size_t(EncodePcxRle(out.data(), c.in.data(), std::int64_t(c.in.size()), 1, 0)));
    EXPECT_EQ(out, c.out) << "input of " << c.in.size() << " bytes starting " << int(c.in[0]);
  }
  // Stride and offset pick one channel out of interleaved pixels.
  const auto bgr = Bytes({1, 2, 9, 1, 2, 9, 3, 4, 8});
  std::vector<std::uint8_t> out(8);
  // Stride 3 from offset 2 reads 9, 9, 8: a run of two 9s, a bare 8, and a pad because three bytes
  // is odd.
  out.resize(std::size_t(EncodePcxRle(out.data(), bgr.data(), 3, 3, 2)));
  EXPECT_EQ(out, Bytes({0xC2, 9, 8, 0}));
}

TEST(PcxRead, RunCrossingTheEndOfALineContinuesOnTheNext) {
  // 8-bit, 3 x 2, four bytes a line: a run of 5 fills the first line and starts the
  // second, a run of 3 fills the rest.
  auto file = Concat(Header(8, 1, 3, 2, 4), Bytes({0xC5, 0x05, 0xC3, 0x09}));
  file = Concat(file, BigPalette());
  TBitmap bmp;
  TImageParams params;
  ASSERT_FALSE(ReadBytes(ReadPcxStream, file, bmp, params).Aborted);
  // Palette entry 5 is red 5, green 10, blue 250, and entry 9 is red 9, green 18, blue 246. Each
  // line has four bytes for three pixels, so the run's fourth byte is padding and its fifth is
  // pixel (0, 1).
  const TBgrTriple five{250, 10, 5}, nine{246, 18, 9};
  EXPECT_EQ(bmp.GetPixel(0, 0), five);
  EXPECT_EQ(bmp.GetPixel(2, 0), five);
  EXPECT_EQ(bmp.GetPixel(0, 1), five);
  EXPECT_EQ(bmp.GetPixel(1, 1), nine);
  EXPECT_EQ(bmp.GetPixel(2, 1), nine);
  EXPECT_EQ(params.ColorMapCount(), 256);
}

TEST(PcxRead, LayoutsDecodeThroughTheirPalettes) {
  TBitmap bmp;
  TImageParams params;
  // 4 bits, odd width 3: exactly three pixels, high nibble first.
  ASSERT_FALSE(ReadBytes(ReadPcxStream, Concat(Header(4, 1, 3, 1, 2, 0), Bytes({0x1F, 0x70})), bmp, params).Aborted);
  // Bytes 0x1F 0x70 give nibbles 1, 15, 7 and 0, and the last nibble lies past the width.
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.GetPixel(0, 0), HeaderColour(1));
  EXPECT_EQ(bmp.GetPixel(1, 0), HeaderColour(15));
  EXPECT_EQ(bmp.GetPixel(2, 0), HeaderColour(7));
  EXPECT_EQ(params.BitsPerSample, 4);
  EXPECT_EQ(params.ColorMapCount(), 16);

  // Four bit planes: plane k gives bit k of the index.
  const auto planes = Bytes({0x80, 0, 0xC0, 0, 0x40, 0, 0x80, 0});
  // Pixel 0 takes the top bit of each plane's first byte, 1, 1, 0, 1 for planes 0 to 3, which is
  // 0b1011. Pixel 1 takes the next bit, 0, 1, 1, 0, which is 0b0110.
  ASSERT_FALSE(ReadBytes(ReadPcxStream, Concat(Header(1, 4, 2, 1, 2, 0), planes), bmp, params).Aborted);
  EXPECT_EQ(bmp.GetPixel(0, 0), HeaderColour(0b1011));
  EXPECT_EQ(bmp.GetPixel(1, 0), HeaderColour(0b0110));
  EXPECT_EQ(params.BitsPerSample, 4);
  EXPECT_EQ(params.SamplesPerPixel, 1);

  // Three planes: red, green, blue.
  ASSERT_FALSE(ReadBytes(ReadPcxStream, Concat(Header(8, 3, 1, 1, 2, 0), Bytes({10, 0, 20, 0, 30, 0})), bmp, params).Aborted);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{30, 20, 10}));
  EXPECT_EQ(params.ColorMapCount(), 0);
}

TEST(PcxRead, OneBitFileKeepsItsBitsWhateverThePalette) {
  auto header = Header(1, 1, 9, 1, 2, 0);
  // With the usual entries swapped, the raster must not be inverted: bytes 0xA5 and 0x80 land
  // unchanged, and the ninth pixel is the top bit of the second byte.
  for (int i = 16; i < 22; ++i) header[std::size_t(i)] = i < 19 ? 255 : 0;  // entry 0 white, entry 1 black
  TBitmap bmp;
  TImageParams params;
  ASSERT_FALSE(ReadBytes(ReadPcxStream, Concat(header, Bytes({0xA5, 0x80})), bmp, params).Aborted);
  ASSERT_EQ(bmp.PixelFormat(), pxMono1);
  EXPECT_EQ(bmp.RowStart(0)[0], 0xA5);
  EXPECT_EQ(bmp.RowStart(0)[1] & 0x80, 0x80);
}

TEST(PcxRead, DataSizeFindsThePaletteBeforeTrailingBytes) {
  // Raw indices 3 and 4 and the palette are followed by 100 bytes of 0xEE. Given the real length
  // as data size, the reader finds the palette before those bytes, so index 4 gives red 4, green
  // 8, blue 251.
  auto file = Concat(Concat(Header(8, 1, 2, 1, 2, 0), Bytes({3, 4})), BigPalette());
  const std::int64_t size = std::int64_t(file.size());
  file.resize(file.size() + 100, 0xEE);
  TBitmap bmp;
  TImageParams params;
  ASSERT_FALSE(ReadBytes(ReadPcxStream, file, bmp, params, false, size).Aborted);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{251, 8, 4}));
  // A data size past the end of the stream is cut to what the stream holds.
  file.resize(std::size_t(size));
  ASSERT_FALSE(ReadBytes(ReadPcxStream, file, bmp, params, false, size + 5000).Aborted);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{251, 8, 4}));
}

TEST(PcxRead, EightBitFileTooShortForAPaletteReadsAsGray) {
  // Under RLE, bytes 0x40 and 0x41 are below 0xC0 and so are single pixels. No 769-byte tail
  // follows, so index 0x41 becomes grey 0x41.
  const auto file = Concat(Header(8, 1, 2, 1, 2), Bytes({0x40, 0x41}));
  TBitmap bmp;
  TImageParams params;
  ASSERT_FALSE(ReadBytes(ReadPcxStream, file, bmp, params).Aborted);
  EXPECT_EQ(bmp.GetPixel(1, 0), (TBgrTriple{0x41, 0x41, 0x41}));
}

TEST(PcxRead, RefusesDamagedOrUnsupportedHeaders) {
  auto badBounds = Header(8, 1, 4, 4, 4);
  badBounds[10] = 0;
  badBounds[6] = 3;  // y minimum 3, y maximum 0
  auto notPcx = Header(8, 1, 4, 4, 4);
  notPcx[0] = 11;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> header;
    const char* reason;
  } cases[] = {
      {"manufacturer", notPcx, "not a PCX file"},
      {"bits", Header(9, 1, 4, 4, 4), "more than 8 bits"},
      {"encoding", Header(8, 1, 4, 4, 4, 2), "encoding"},
      {"bounds", badBounds, "bounds"},
      {"bytes per line", Header(8, 1, 40, 4, 38), "bytes per line"},
      {"planar bytes per line", Header(1, 4, 40, 4, 4), "bytes per line"},
      {"5 bits", Header(5, 1, 4, 4, 4), "not supported"},
      {"8 bits 2 planes", Header(8, 2, 4, 4, 4), "not supported"},
      {"4 bits 3 planes", Header(4, 3, 4, 4, 4), "not supported"},
  };
  // Width 40 needs at least 40 bytes a line at 8 bits and 5 a plane at 1 bit, so 38 and 4 are
  // refused. The 2000 bytes of 0xC1 keep the data from running out, and the bitmap keeps its width
  // of 5.
  for (const Case& c : cases) {
    TBitmap bmp(5, 5);
    TImageParams params;
    const auto r = ReadBytes(ReadPcxStream, Concat(c.header, std::vector<std::uint8_t>(2000, 0xC1)), bmp, params);
    EXPECT_TRUE(r.Aborted) << c.what;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.what << ": " << r.Reason;
    EXPECT_EQ(bmp.Width(), 5) << c.what;
  }
}

TEST(PcxRead, TruncatedDataFailsAndKeepsTheRowsDecoded) {
  // 2 x 3, 24 bits: the third row is missing.
  const auto file = Concat(Header(8, 3, 2, 3, 2), Bytes({0xC6, 0x10, 0xC6, 0x20, 0xC2, 0x30}));
  TBitmap bmp;
  TImageParams params;
  auto r = ReadBytes(ReadPcxStream, file, bmp, params);
  EXPECT_TRUE(r.Aborted);
  EXPECT_EQ(r.Reason, "PCX data ends before the last row");
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{0x10, 0x10, 0x10}));
  EXPECT_EQ(bmp.GetPixel(1, 1), (TBgrTriple{0x20, 0x20, 0x20}));

  // Raw lines must all be there.
  r = ReadBytes(ReadPcxStream, Concat(Header(8, 3, 2, 3, 2, 0), std::vector<std::uint8_t>(12, 0x40)), bmp, params);
  EXPECT_EQ(r.Reason, "PCX data ends before the last row");

  // A header promising a huge raster over a few bytes allocates nothing.
  r = ReadBytes(ReadPcxStream, Concat(Header(8, 3, 60000, 60000, 60000), Bytes({0xFF, 0})), bmp, params);
  EXPECT_TRUE(r.Aborted);
  EXPECT_EQ(r.Reason, "image larger than the 2^28-pixel limit");
  r = ReadBytes(ReadPcxStream, Concat(Header(8, 3, 8000, 8000, 8000), Bytes({0xFF, 0})), bmp, params);
  EXPECT_EQ(r.Reason, "PCX data ends before the last row");
}

TEST(PcxRead, HeaderOnlyFillsParametersWithoutTouchingTheRaster) {
  auto header = Header(8, 3, 300, 200, 300);
  // Byte 12 sets one resolution to 72, and the other stays 0.
  header[12] = 72;
  TBitmap bmp(2, 2);
  TImageParams params;
  // A leftover colour map must be cleared, since a 24-bit header has none.
  params.ColorMap.resize(5);
  ASSERT_FALSE(ReadBytes(ReadPcxStream, header, bmp, params, true).Aborted);
  EXPECT_EQ(params.Width, 300);
  EXPECT_EQ(params.Height, 200);
  EXPECT_EQ(params.SamplesPerPixel, 3);
  EXPECT_EQ(params.ColorMapCount(), 0);
  // One resolution of 0 gives both the default.
  EXPECT_EQ(params.DpiX, DefaultDpiX());
  EXPECT_EQ(params.DpiY, DefaultDpiY());
  EXPECT_EQ(bmp.Width(), 2);
}

TEST(PcxWrite, TwentyFourBitRowsArePlanesPaddedToEvenLength) {
  // Width 3 gives three bytes a plane, padded to 4.
  const TBitmap bmp = test::PatternBitmap(3, 2);
  for (int compression : {0, 1}) {
    TImageParams params;
    params.PcxCompression = std::uint8_t(compression);
    const auto file = WriteBytes(WritePcxStream, bmp, params);
    EXPECT_EQ(file[66], 4);
    EXPECT_EQ(file[65], 3);
    EXPECT_EQ(file[68], 0);
    if (compression == 0) {
      // 128 header bytes plus 2 rows of 3 planes of 4 bytes makes 152.
      ASSERT_EQ(file.size(), 128u + 2 * 3 * 4);
      // Planes run 0 to 5 over both rows, and the fourth byte of each is the pad.
      for (int plane = 0; plane < 6; ++plane) EXPECT_EQ(file[std::size_t(128 + plane * 4 + 3)], 0);
      // Row 0's plane 0 starts at 128 and is red; plane 2, at 136, is blue.
      EXPECT_EQ(file[128], bmp.GetPixel(0, 0).Red);
      EXPECT_EQ(file[136], bmp.GetPixel(0, 0).Blue);
    }
    TBitmap back;
    TImageParams read;
    ASSERT_FALSE(ReadBytes(ReadPcxStream, file, back, read).Aborted);
    EXPECT_TRUE(back == bmp);
  }
}

TEST(PcxWrite, UncompressedEightBitStillEndsWithThePalette) {
  // The picture is five pixels wide, so each raw line pads to 6 bytes.
  const TBitmap bmp = test::FewColours(5, 3, 6);
  TImageParams params;
  params.PcxCompression = 0;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  const auto file = WriteBytes(WritePcxStream, bmp, params);
  // The file is the header, then 3 raw lines of 6 bytes, then the 769-byte palette tail.
  ASSERT_EQ(file.size(), 128u + 3 * 6 + 769);
  EXPECT_EQ(file[66], 6);
  EXPECT_EQ(file[128 + 3 * 6], 0x0C);
  TBitmap back;
  TImageParams read;
  ASSERT_FALSE(ReadBytes(ReadPcxStream, file, back, read).Aborted);
  EXPECT_TRUE(back == test::Quantized(bmp, 256));
}

TEST(PcxWrite, EveryDepthReadsBackItsColours) {
  struct Case {
    int bits, samples, depth, colours;
  } cases[] = {{1, 1, 1, 2}, {1, 3, 1, 2}, {4, 1, 4, 16}, {8, 1, 8, 40}, {8, 3, 24, 100}, {5, 3, 24, 100}};
  // Each case expects bits per plane times planes to equal the depth: 1 bit with 3 samples still
  // makes a 1-bit file, and 5 bits with 3 samples a 24-bit one.
  for (const Case& c : cases)
    for (int compression : {0, 1}) {
      const TBitmap bmp = test::FewColours(13, 7, c.colours);
      TImageParams params;
      params.BitsPerSample = c.bits;
      params.SamplesPerPixel = c.samples;
      params.PcxCompression = std::uint8_t(compression);
      const auto file = WriteBytes(WritePcxStream, bmp, params);
      EXPECT_EQ(file[3] * file[65], c.depth);
      TBitmap back;
      TImageParams read;
      ASSERT_FALSE(ReadBytes(ReadPcxStream, file, back, read).Aborted);
      // A 1-bit file keeps its two colours in the header palette while its raster is black
      // and white; palette depths give the quantized picture, 24 bits the picture itself.
      if (c.depth == 1) {
        // Pixel (3, 0) has the darker of the two colours, which becomes entry 0.
        EXPECT_EQ(back.PixelFormat(), pxMono1);
        EXPECT_EQ(read.ColorMap[0], bmp.GetPixel(3, 0));
        EXPECT_EQ(read.ColorMap[1], bmp.GetPixel(0, 0));
        EXPECT_EQ(back.GetPixel(3, 0), (TBgrTriple{0, 0, 0}));
        EXPECT_EQ(back.GetPixel(0, 0), (TBgrTriple{255, 255, 255}));
      } else {
        // Depth 4 compares against the picture quantized to 16 colours, and depth 8 against 256.
        const TBitmap want = c.depth == 24 ? bmp : test::Quantized(bmp, 1 << c.depth);
        EXPECT_TRUE(back == want) << "depth " << c.depth << " compression " << compression;
      }
    }
}

TEST(PcxWrite, RefusesSidesBeyondSixteenBits) {
  // A width of 65536 makes the save abort with nothing written.
  TBitmap bmp(65536, 1);
  TImageParams params;
  test::TCodecResult r;
  const auto file = WriteBytes(WritePcxStream, bmp, params, &r);
  EXPECT_TRUE(r.Aborted);
  EXPECT_TRUE(file.empty());
}

TEST(PcxStream, BlockHeaderBoundsThePaletteSearch) {
  InstallFormatCodecs();
  TBitmap picture = test::FewColours(6, 4, 5);
  TImageIO io;
  io.SetTargetBitmap(&picture);
  // With StreamHeaders, the saved PCX sits in a block whose header the load uses to bound where
  // the palette is sought.
  io.StreamHeaders = true;
  io.Params.BitsPerSample = 8;
  io.Params.SamplesPerPixel = 1;
  TMemoryStream stream;
  io.SaveToStreamOfType(stream, ftPcx);
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  // Whatever follows the block is not the palette.
  const std::vector<std::uint8_t> after(1000, 0x77);
  // If the search ran to the stream's end, its last 769 bytes would all be 0x77, and the loaded
  // colours would not match.
  stream.Write(after.data(), std::int64_t(after.size()));
  stream.Seek(0);
  TBitmap loaded;
  io.SetTargetBitmap(&loaded);
  io.LoadFromStreamOfType(stream, ftPcx);
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  EXPECT_TRUE(loaded == test::Quantized(picture, 256));
}

}  // namespace
}  // namespace pictavo
