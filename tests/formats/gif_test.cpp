/*
 * Tests the GIF writer and reader in several ways: round trips through memory streams, checks of
 * the written header bytes against the GIF89a layout, and comparisons of decoded pixels with
 * ImageMagick and netpbm where those tools are installed. The fixture installs the codecs and LZW
 * hooks, then points the parameters' compressor at RecordingEncoder. That encoder keeps a copy of
 * what the writer passed in g_lastCall before emitting real codes, so a test can check the palette
 * indices after each Write. HandMadeGif assembles files byte by byte for the reader's edge cases,
 * taking its image data from EmitGifCodes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/gif.h"
#include "formats/gifemit.h"
#include "formats/install.h"
#include "formats/quantize.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the writer handed to the encoder hook.
struct TEncoderCall {
  std::int32_t Width = 0, Height = 0;
  bool Interlaced = false;
  int Bits = 0;
  // One palette index per pixel in row-major order, copied from the writer's buffer.
  Bytes Indices;
};
// Each encoder call overwrites this, so only the most recent save can be inspected.
TEncoderCall g_lastCall;

// The parameters come as height then width, unlike the field order of TEncoderCall. The copy
// length is computed in 64 bits so that width times height cannot overflow int32. The call then
// forwards to EmitGifCodes, so the saved file still decodes.
void RecordingEncoder(TStream& stream, std::int32_t height, std::int32_t width, bool interlaced,
                      const std::uint8_t* indices, int bits) {
  g_lastCall = {width, height, interlaced, bits, Bytes(indices, indices + std::int64_t(width) * height)};
  EmitGifCodes(stream, height, width, interlaced, indices, bits);
}

// Builds a 24-bit RGB bitmap with every pixel set to c.
TBitmap Filled(std::int32_t w, std::int32_t h, TBgrTriple c) {
  TBitmap b(w, h, pxRgb24);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) b.SetPixel(x, y, c);
  return b;
}

// Saves into a memory stream and reports failures through the caller's progress, so the test can
// read Aborted and Reason afterwards.
Bytes Write(const TBitmap& bitmap, TImageParams& params, TLocalProgress& progress) {
  TMemoryStream out;
  WriteGifStream(out, bitmap, params, progress.Link);
  return out.Data();
}

struct TReadResult {
  TBitmap Bitmap;
  TImageMask Mask;
  std::int32_t Count = 0;
  bool Aborted = false;
  std::string Reason;
};

// Reads one GIF from memory with a fresh progress and copies its abort state into the result. A
// mask is always requested, and paramsOnly is passed through unchanged.
TReadResult Read(const Bytes& data, TImageParams& params, bool paramsOnly = false) {
  TReadResult r;
  TMemoryStream in(data);
  TLocalProgress progress;
  ReadGifStream(in, r.Bitmap, r.Count, &r.Mask, paramsOnly, progress.Link, params);
  r.Aborted = progress.Aborted;
  r.Reason = progress.Reason;
  return r;
}

class GifFiles : public ::testing::Test {
 protected:
  // The order matters: the hook installers run first, and only then do the per-test parameters
  // override the process-wide encoder with the recording one.
  void SetUp() override {
    InstallFormatCodecs();
    InstallLzwHooks();
    params_.GifLzwCompressor = RecordingEncoder;
  }
  TImageParams params_;
  TLocalProgress progress_;
};

TEST_F(GifFiles, WriterSetsTheHeaderFieldsFromTheParameters) {
  struct Case {
    const char* name;
    int bitsPerSample;
    bool transparent, interlaced;
    int tableBits;
    std::uint8_t screenPacked, controlPacked, descriptorPacked;
  };
  // Worked example for the 8-bit row: the screen packed byte is 0x80 (global table) | 0x70 (colour
  // resolution 8) | 7 (2^(7+1) = 256 entries) = 0xF7. The 2-bit row gives 0x80 | 0x10 | 1 = 0x91.
  // Bit 0 of the control packed byte is the transparent flag, so it reads 0x09 with transparency
  // and 0x08 without. 0x40 in the descriptor is the interlace flag. Depths above 8 clamp to 8, and
  // 0 clamps to 1.
  const std::vector<Case> cases = {
      {"8 bits", 8, false, false, 8, 0xF7, 0x08, 0x00},
      {"4 bits transparent", 4, true, false, 4, 0xB3, 0x09, 0x00},
      {"2 bits interlaced", 2, false, true, 2, 0x91, 0x08, 0x40},
      {"depth 12 clamps to 8", 12, false, false, 8, 0xF7, 0x08, 0x00},
      {"depth 0 clamps to 1", 0, false, false, 1, 0x80, 0x08, 0x00},
  };
  const TBitmap picture = test::PatternBitmap(20, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    params_.BitsPerSample = c.bitsPerSample;
    params_.GifTransparent = c.transparent;
    params_.GifInterlaced = c.interlaced;
    // XPos 300 is stored little-endian in the descriptor as 44, 1 (44 + 256), and YPos 2 as 2, 0.
    params_.GifXPos = 300;
    params_.GifYPos = 2;
    params_.GifDelayTime = 0x1234;
    TLocalProgress progress;
    const Bytes gif = Write(picture, params_, progress);
    ASSERT_FALSE(progress.Aborted);
    // The global table holds 2^tableBits RGB entries, so it ends at 13 + (3 << tableBits). The
    // 8-byte graphic control extension follows it, then the 10-byte image descriptor.
    const std::size_t table = 3u << c.tableBits;
    ASSERT_GT(gif.size(), 13 + table + 18);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(Bytes(gif.begin() + 6, gif.begin() + 10), (Bytes{20, 0, 10, 0}));
    EXPECT_EQ(gif[10], c.screenPacked);
    // Byte 12, the pixel aspect ratio, must be zero.
    EXPECT_EQ(gif[12], 0);
    const std::uint8_t* control = gif.data() + 13 + table;
    EXPECT_EQ(Bytes(control, control + 4), (Bytes{0x21, 0xF9, 0x04, c.controlPacked}));
    // The delay time is little-endian in bytes 4 and 5 of the extension.
    EXPECT_EQ(control[4] | (control[5] << 8), 0x1234);
    const std::uint8_t* descriptor = control + 8;
    EXPECT_EQ(Bytes(descriptor, descriptor + 10), (Bytes{0x2C, 44, 1, 2, 0, 20, 0, 10, 0, c.descriptorPacked}));
    EXPECT_EQ(g_lastCall.Interlaced, c.interlaced);
    // The encoder receives the clamped table depth, not the requested BitsPerSample.
    EXPECT_EQ(g_lastCall.Bits, c.tableBits);
    // 0x3B is the GIF trailer, so the image data must be complete before it.
    EXPECT_EQ(gif.back(), 0x3B);
  }
}

TEST_F(GifFiles, OneBitFromTwoColoursKeepsThemWithTheDarkerAsZero) {
  // TBgrTriple keeps blue first, as the netpbm transparency test below confirms, so {0,0,255} is
  // red and {255,0,0} is blue. The darker blue becomes entry 0 and red becomes entry 1. The table
  // is stored as RGB, so bytes 13 to 18 read 0,0,255 then 255,0,0, and the three pixels map to
  // 1,0,1.
  TBitmap picture = Filled(3, 1, {0, 0, 255});
  picture.SetPixel(1, 0, {255, 0, 0});
  params_.BitsPerSample = 1;
  const Bytes gif = Write(picture, params_, progress_);
  EXPECT_EQ(Bytes(gif.begin() + 13, gif.begin() + 19), (Bytes{0, 0, 255, 255, 0, 0}));
  EXPECT_EQ(g_lastCall.Indices, (Bytes{1, 0, 1}));
}

TEST_F(GifFiles, WritingWithoutAnEncoderStopsAfterTheDescriptor) {
  // Both encoder sources are cleared: the per-call compressor and the process-wide hook. The hook
  // is saved first so it can be put back.
  params_.GifLzwCompressor = nullptr;
  const TGifLzwEncoder installed = ProcessLzwHooks().GifEncoder;
  ProcessLzwHooks().GifEncoder = nullptr;
  params_.BitsPerSample = 2;
  const Bytes gif = Write(test::PatternBitmap(4, 4), params_, progress_);
  // The hook is restored before the checks, so later tests keep a working encoder.
  ProcessLzwHooks().GifEncoder = installed;
  EXPECT_TRUE(progress_.Aborted);
  // Everything up to the descriptor is already written when the missing encoder is noticed. That
  // is the 13-byte header, 3 << 2 = 12 bytes of table, the 8-byte control extension and the
  // 10-byte descriptor, with no image data and no trailer.
  EXPECT_EQ(gif.size(), 13u + 12 + 8 + 10);
}

TEST_F(GifFiles, SizesTheFileCannotHoldFailTheSave) {
  const std::vector<std::pair<TBitmap, const char*>> cases = {
      {TBitmap(65536, 1), "65535"}, {TBitmap(1, 65536), "65535"}, {TBitmap(), "no image"}};
  for (const auto& [bitmap, reason] : cases) {
    TLocalProgress progress;
    const Bytes gif = Write(bitmap, params_, progress);
    EXPECT_TRUE(progress.Aborted);
    EXPECT_NE(progress.Reason.find(reason), std::string::npos) << progress.Reason;
    // The size check runs before anything reaches the stream.
    EXPECT_TRUE(gif.empty());
  }
}

TEST_F(GifFiles, ReadingBackGivesTheQuantizedPictureAndTheParameters) {
  const TBitmap picture = test::PatternBitmap(37, 23);
  params_.BitsPerSample = 6;
  params_.GifInterlaced = true;
  params_.GifTransparent = true;
  // The transparent colour is taken from the picture, so its quantized index really occurs among
  // the pixels.
  params_.GifTranspColor = picture.GetPixel(5, 5);
  params_.GifXPos = 7;
  params_.GifDelayTime = 40;
  const Bytes gif = Write(picture, params_, progress_);

  std::vector<TBgrTriple> palette(64);
  // A second quantizer over the same picture with 64 = 2^6 entries is expected to rebuild the
  // writer's palette and index mapping. The pixel loop compares against that mapping.
  TColorQuantizer quantizer(picture, palette.data(), 64);
  TImageParams read;
  const TReadResult r = Read(gif, read);
  ASSERT_FALSE(r.Aborted) << r.Reason;
  EXPECT_EQ(r.Count, 1);
  EXPECT_EQ(read.BitsPerSample, 6);
  EXPECT_EQ(read.ColorMapCount(), 64);
  EXPECT_EQ(read.SamplesPerPixel, 1);
  EXPECT_TRUE(read.GifInterlaced);
  EXPECT_TRUE(read.GifTransparent);
  EXPECT_EQ(read.GifXPos, 7);
  EXPECT_EQ(read.GifDelayTime, 40);
  const int transparentIndex = quantizer.ColorIndex(params_.GifTranspColor);
  for (std::int32_t y = 0; y < 23; ++y)
    for (std::int32_t x = 0; x < 37; ++x) {
      const int index = quantizer.ColorIndex(picture.GetPixel(x, y));
      ASSERT_EQ(r.Bitmap.GetPixel(x, y), palette[index]) << x << "," << y;
      // Only pixels whose quantized index equals the transparent colour's index get mask 0. All
      // others stay opaque at 255.
      ASSERT_EQ(r.Mask.GetPixel(x, y), index == transparentIndex ? 0 : 255) << x << "," << y;
    }
}

TEST_F(GifFiles, OutsideDecodersSeeExactlyOurQuantizedPicture) {
  // The test is skipped unless both ImageMagick's convert and netpbm's giftopnm are on the path.
  PICTAVO_REQUIRE_TOOL("convert");
  PICTAVO_REQUIRE_TOOL("giftopnm");
  test::TempDir dir;
  const TBitmap picture = test::PatternBitmap(61, 17, 3);
  for (int bits : {1, 3, 8})
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (interlaced ? " bits interlaced" : " bits"));
      params_.BitsPerSample = bits;
      params_.GifInterlaced = interlaced;
      TLocalProgress progress;
      test::WriteFileBytes(dir.File("o.gif"), Write(picture, params_, progress));
      TImageParams read;
      TReadResult ours = Read(test::ReadFileBytes(dir.File("o.gif")), read);
      ASSERT_FALSE(ours.Aborted);
      // Paletted reads come back in an indexed or mono format. Converting to 24-bit RGB lets the
      // bitmap compare equal to the PPM the tools produce.
      ours.Bitmap.SetPixelFormat(pxRgb24);
      // ppmtoppm turns whatever PNM variant giftopnm emits into PPM, so ReadPpm always gets one
      // format.
      for (const std::string& tool : {"giftopnm " + test::ShellQuote(dir.File("o.gif")) + " | ppmtoppm",
                                      "convert " + test::ShellQuote(dir.File("o.gif")) + " ppm:-"}) {
        ASSERT_EQ(test::Run(tool + " > " + test::ShellQuote(dir.File("o.ppm"))), 0);
        TBitmap theirs;
        ASSERT_TRUE(test::ReadPpm(dir.File("o.ppm"), theirs));
        EXPECT_TRUE(theirs == ours.Bitmap) << tool;
      }
    }
}

// A GIF built field by field: optional global table, optional graphic control
// extension, one image of the given indices.
Bytes HandMadeGif(std::int32_t width, std::int32_t height, const Bytes& indices, const Bytes& globalRgb,
                  bool control, int bits = 2) {
  const auto lo = [](std::int32_t v) { return std::uint8_t(v); };
  const auto hi = [](std::int32_t v) { return std::uint8_t(v >> 8); };
  // A GIF87a header whose screen packed byte starts at 0, meaning no global colour table, with
  // background index and aspect ratio also 0.
  Bytes gif = {'G', 'I', 'F', '8', '7', 'a', lo(width), hi(width), lo(height), hi(height), 0, 0, 0};
  if (!globalRgb.empty()) {
    // Sets the global-table flag and a table of 2^bits entries. The caller must pass exactly 3 <<
    // bits bytes of RGB, or every offset after the table shifts.
    gif[10] = std::uint8_t(0x80 | (bits - 1));
    for (std::uint8_t b : globalRgb) gif.push_back(b);
  }
  // Packed byte 1 sets only the transparent flag. The delay and the transparent index are both 0,
  // so index 0 becomes transparent.
  if (control) gif.insert(gif.end(), {0x21, 0xF9, 4, 1, 0, 0, 0, 0});
  // The descriptor sits at 0,0 with packed byte 0: no local table and no interlacing, which
  // matches the false passed to EmitGifCodes.
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height), 0});
  TMemoryStream data;
  EmitGifCodes(data, height, width, false, indices.data(), bits);
  gif.insert(gif.end(), data.Data().begin(), data.Data().end());
  gif.push_back(0x3B);
  return gif;
}

TEST_F(GifFiles, TransparencyComesOnlyFromAGraphicControlExtension) {
  const Bytes rgb = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  const Bytes indices = {0, 1, 2, 0};
  for (bool control : {false, true}) {
    SCOPED_TRACE(control ? "with extension (index 0 transparent)" : "without extension");
    TImageParams read;
    const TReadResult r = Read(HandMadeGif(4, 1, indices, rgb, control), read);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(read.GifTransparent, control);
    // With the extension, only x = 0 and x = 3, which hold index 0, are transparent. Without it,
    // every mask value is 255.
    for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(r.Mask.GetPixel(x, 0), control && indices[x] == 0 ? 0 : 255);
  }
}

TEST_F(GifFiles, OneBitRowsFillEveryPixelOfAnOddWidth) {
  // Two rows of nine one-bit pixels: the ninth pixel of each row sits alone in a partial byte,
  // which the reader must still fill.
  const Bytes indices = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1};
  TImageParams read;
  const TReadResult r = Read(HandMadeGif(9, 2, indices, {0, 0, 0, 255, 255, 255}, false, 1), read);
  ASSERT_FALSE(r.Aborted) << r.Reason;
  ASSERT_EQ(r.Bitmap.PixelFormat(), pxMono1);
  for (std::int32_t i = 0; i < 18; ++i)
    EXPECT_EQ(r.Bitmap.GetPixel(i % 9, i / 9).Red, indices[i] ? 255 : 0) << i;
}

TEST_F(GifFiles, AnImageWithoutAnyColourTableReadsBlackAndWhite) {
  TImageParams read;
  // The default of 2 bits with an empty table: the image data uses codes up to 3 while the screen
  // declares no colours at all.
  const TReadResult r = Read(HandMadeGif(3, 1, {0, 1, 3}, {}, false), read);
  EXPECT_FALSE(r.Aborted);
  // A missing table is not fatal, but the reason is still set alongside the black-and-white
  // result.
  EXPECT_NE(r.Reason.find("no colour table"), std::string::npos);
  ASSERT_EQ(r.Bitmap.PixelFormat(), pxMono1);
  EXPECT_EQ(read.ColorMapCount(), 2);
  // In the two-entry map, index 1 reads white and index 3 reads black.
  EXPECT_EQ(r.Bitmap.GetPixel(1, 0).Red, 255);
  EXPECT_EQ(r.Bitmap.GetPixel(2, 0).Red, 0);
}

TEST_F(GifFiles, DamagedOrForeignDataAbortsWithAReason) {
  // A 2-bit image with a 12-byte table of one repeated value. The descriptor therefore starts at
  // 13 + 12.
  const Bytes good = HandMadeGif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, Bytes(12, 9), false);
  Bytes zeroWidth = good;
  // Descriptor byte 5 is the low byte of the width. Width 4 has a zero high byte, so this makes
  // the width 0.
  zeroWidth[13 + 12 + 5] = 0;
  struct Case {
    const char* name;
    Bytes data;
  };
  const std::vector<Case> cases = {
      {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
      {"header only", Bytes(good.begin(), good.begin() + 13 + 12)},
      {"image data cut short", Bytes(good.begin(), good.end() - 4)},
      {"descriptor cut short", Bytes(good.begin(), good.begin() + 13 + 12 + 4)},
      {"zero width", zeroWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageParams read;
    TReadResult r;
    // The bitmap is prefilled so the final check proves that a failed read leaves the caller's
    // bitmap untouched.
    r.Bitmap = Filled(2, 2, {1, 2, 3});
    TMemoryStream in(c.data);
    TLocalProgress progress;
    // A null mask pointer exercises the path where no mask is requested.
    ReadGifStream(in, r.Bitmap, r.Count, nullptr, false, progress.Link, read);
    EXPECT_TRUE(progress.Aborted);
    EXPECT_FALSE(progress.Reason.empty());
    EXPECT_EQ(r.Bitmap, Filled(2, 2, {1, 2, 3}));
  }
}

TEST_F(GifFiles, ImageSizesAreJudgedByTheDensestLzwData) {
  const Bytes blackWhite = {0, 0, 0, 255, 255, 255};
  // One colour over six million pixels: our encoder's densest data still reads.
  const std::int32_t w = 3000, h = 2000;
  // 3000 * 2000 = 6,000,000 indices, all equal to 1, so the encoder produces its densest data.
  const Bytes uniform = HandMadeGif(w, h, Bytes(std::size_t(w) * h, 1), blackWhite, false, 1);
  TImageParams read;
  const TReadResult r = Read(uniform, read);
  ASSERT_FALSE(r.Aborted) << r.Reason << " (" << uniform.size() << " bytes)";
  EXPECT_EQ(r.Bitmap.Width(), w);
  EXPECT_EQ(r.Bitmap.Height(), h);

  // Ten million pixels cannot come out of a kilobyte, so nothing is allocated for them.
  Bytes claim = HandMadeGif(4, 2, {0, 1, 0, 1, 1, 0, 1, 0}, blackWhite, false, 1);
  // The descriptor follows the 13-byte header and the 6-byte two-entry table. Its width is at
  // bytes 5 and 6 and its height at bytes 7 and 8, little-endian.
  const std::size_t descriptor = 13 + blackWhite.size();
  // These four writes claim 5000 x 2000 = 10,000,000 pixels.
  claim[descriptor + 6] = 5000 >> 8;
  claim[descriptor + 5] = 5000 & 0xFF;
  claim[descriptor + 8] = 2000 >> 8;
  claim[descriptor + 7] = 2000 & 0xFF;
  // A kilobyte of zero padding is far below what even uniform data would need for that many
  // pixels, so the reader must refuse before allocating.
  claim.insert(claim.end(), 1000, 0);
  TImageParams big;
  const TReadResult refused = Read(claim, big);
  EXPECT_TRUE(refused.Aborted);
  EXPECT_EQ(refused.Reason, "GIF image data too short for the image size");
}

TEST_F(GifFiles, AnimatedFileGivesTheChosenFrameAndTheImageCount) {
  PICTAVO_REQUIRE_TOOL("convert");
  test::TempDir dir;
  const std::string gif = dir.File("anim.gif");
  // Three frames are built. -page +3+2 offsets the third frame, -transparent yellow marks its
  // yellow end transparent, and each -delay sets the following frame's delay.
  ASSERT_EQ(test::Run("convert -delay 10 -size 8x6 xc:red -delay 20 -size 5x4 xc:lime "
                      "-delay 35 -page +3+2 -size 6x5 gradient:blue-yellow -transparent yellow "
                      "-set dispose none " + test::ShellQuote(gif)), 0);
  TImageParams read;
  // The index is zero-based, so 2 selects the third frame.
  read.GifImageIndex = 2;
  const TReadResult r = Read(test::ReadFileBytes(gif), read);
  ASSERT_FALSE(r.Aborted) << r.Reason;
  EXPECT_EQ(r.Count, 3);
  EXPECT_EQ(read.GifImageCount, 3);
  EXPECT_EQ(CountGifImages(gif), 3);
  EXPECT_EQ(read.Width, 6);
  EXPECT_EQ(read.Height, 5);
  EXPECT_EQ(read.GifXPos, 3);
  EXPECT_EQ(read.GifYPos, 2);
  EXPECT_EQ(read.GifDelayTime, 35);
  EXPECT_TRUE(read.GifTransparent);
  // The gradient runs from blue at the top to yellow at the bottom, so the bottom row is
  // transparent and the top row opaque.
  EXPECT_EQ(r.Mask.GetPixel(0, 4), 0);
  EXPECT_EQ(r.Mask.GetPixel(0, 0), 255);

  // +repage drops the frame offset, so convert's 6x5 output lines up with our frame.
  ASSERT_EQ(test::Run("convert " + test::ShellQuote(gif + "[2]") + " +repage -alpha off " +
                      test::ShellQuote(dir.File("f.ppm"))), 0);
  TBitmap theirs;
  ASSERT_TRUE(test::ReadPpm(dir.File("f.ppm"), theirs));
  EXPECT_TRUE(theirs == r.Bitmap);

  // An index past the last frame is not an error: the bitmap stays empty while the image count is
  // still reported.
  read.GifImageIndex = 5;
  TReadResult beyond = Read(test::ReadFileBytes(gif), read);
  EXPECT_FALSE(beyond.Aborted);
  EXPECT_TRUE(beyond.Bitmap.Empty());
  EXPECT_EQ(read.GifImageCount, 3);
}

TEST_F(GifFiles, FilesFromOtherToolsLoadWithTheirPixels) {
  PICTAVO_REQUIRE_TOOL("convert");
  PICTAVO_REQUIRE_TOOL("pamtogif");
  PICTAVO_REQUIRE_TOOL("giftopnm");
  test::TempDir dir;
  test::WritePpm(dir.File("src.ppm"), test::PatternBitmap(33, 21, 5));
  const std::string src = test::ShellQuote(dir.File("src.ppm"));
  const std::string out = test::ShellQuote(dir.File("t.gif"));
  // Each maker writes t.gif differently: many colours, interlaced, two colours, and netpbm's
  // quantizer and encoder with and without interlacing. giftopnm's rendering of the same file is
  // the reference each time.
  const std::vector<std::pair<std::string, std::string>> makers = {
      {"ImageMagick", "convert " + src + " -colors 200 " + out},
      {"ImageMagick interlaced", "convert " + src + " -colors 60 -interlace GIF " + out},
      {"ImageMagick two colours", "convert " + src + " -monochrome " + out},
      {"netpbm", "pnmquant 100 " + src + " 2>/dev/null | pamtogif > " + out},
      {"netpbm interlaced", "pnmquant 16 " + src + " 2>/dev/null | pamtogif -interlace > " + out},
  };
  for (const auto& [name, command] : makers) {
    SCOPED_TRACE(name);
    ASSERT_EQ(test::Run(command), 0);
    ASSERT_EQ(test::Run("giftopnm " + out + " | ppmtoppm > " + test::ShellQuote(dir.File("t.ppm"))), 0);
    TBitmap theirs;
    ASSERT_TRUE(test::ReadPpm(dir.File("t.ppm"), theirs));
    TImageParams read;
    TReadResult ours = Read(test::ReadFileBytes(dir.File("t.gif")), read);
    ASSERT_FALSE(ours.Aborted) << ours.Reason;
    ours.Bitmap.SetPixelFormat(pxRgb24);
    EXPECT_TRUE(theirs == ours.Bitmap);
  }
}

TEST_F(GifFiles, TransparentColourFromNetpbmGoesIntoTheMask) {
  PICTAVO_REQUIRE_TOOL("pamtogif");
  test::TempDir dir;
  TBitmap picture = Filled(5, 3, {0, 0, 255});
  picture.SetPixel(2, 1, {0, 255, 0});
  test::WritePpm(dir.File("s.ppm"), picture);
  // pamtogif marks pure red transparent. The expected TBgrTriple {0,0,255} shows that the triple
  // keeps red in its last field.
  ASSERT_EQ(test::Run("pamtogif -transparent=rgb:ff/00/00 " + test::ShellQuote(dir.File("s.ppm")) + " > " +
                      test::ShellQuote(dir.File("t.gif"))), 0);
  TImageParams read;
  const TReadResult r = Read(test::ReadFileBytes(dir.File("t.gif")), read);
  ASSERT_FALSE(r.Aborted) << r.Reason;
  EXPECT_TRUE(read.GifTransparent);
  EXPECT_EQ(read.GifTranspColor, (TBgrTriple{0, 0, 255}));
  // The red background pixels are masked, while the single green pixel at 2,1 stays opaque.
  EXPECT_EQ(r.Mask.GetPixel(0, 0), 0);
  EXPECT_EQ(r.Mask.GetPixel(2, 1), 255);
}

TEST_F(GifFiles, ImageIoLoadsAndSavesGifFilesWithTheInstalledHooks) {
  // These report the hooks installed by the fixture's SetUp.
  EXPECT_TRUE(IsGifDecoderInstalled());
  EXPECT_TRUE(IsGifEncoderInstalled());
  test::TempDir dir;
  TBitmap target;
  TImageIO io;
  // TImageIO saves from and loads into this bitmap, so reassigning target between calls changes
  // what is saved.
  io.SetTargetBitmap(&target);
  target = test::PatternBitmap(12, 9);
  io.SaveToFile(dir.File("a.gif"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  // The bitmap is cleared so the width check proves that the load wrote into it.
  target = TBitmap();
  io.LoadFromFile(dir.File("a.gif"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  EXPECT_EQ(target.Width(), 12);
  EXPECT_EQ(io.Params.FileType, ftGif);
}

}  // namespace
}  // namespace pictavo
