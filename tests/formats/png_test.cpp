/*
 * Checks the PNG reader and writer against netpbm and ImageMagick: files the tools write must
 * decode to the samples the tools decode, and files we write must decode the same in ImageMagick.
 * Alpha either lands unblended in the mask or is composed over a background, depending on whether
 * the caller passes a mask. Writer parameters (depth, palette, mask, resolution, compression,
 * interlace) are checked in the chunks pulled out of the written bytes. Damaged, oversized and
 * empty inputs must abort with a reason or throw. The fixture keeps a temporary folder, and its
 * paths are shell-quoted before they go into tool commands.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "formats/install.h"
#include "formats/png.h"
#include "formats/quantize.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct TPngRead {
  TBitmap Bitmap;
  TImageMask Mask;
  bool Aborted = false;
  std::string Reason;
};

// The mask pointer is passed only when `withMask` is set, so the caller chooses between alpha in a
// mask and alpha composed into the bitmap. `params` is both input (for example PngBackground) and
// output.
TPngRead ReadPng(const Bytes& data, TImageParams& params, bool withMask, bool paramsOnly = false) {
  TPngRead r;
  TMemoryStream in(data);
  TLocalProgress progress;
  ReadPngStream(in, r.Bitmap, params, withMask ? &r.Mask : nullptr, paramsOnly, progress.Link);
  r.Aborted = progress.Aborted;
  r.Reason = progress.Reason;
  return r;
}

// A writer abort fails the test without stopping it, and the bytes written so far are still
// returned.
Bytes WritePng(const TBitmap& bitmap, TImageParams& params, const TImageMask* mask = nullptr) {
  TMemoryStream out;
  TLocalProgress progress;
  WritePngStream(out, bitmap, params, mask, progress.Link);
  EXPECT_FALSE(progress.Aborted) << progress.Reason;
  return out.Data();
}

// The payload of the first chunk of a type, or nothing.
Bytes Chunk(const Bytes& png, const char* type) {
  // Requires full 12-byte framing before each step. Because an empty payload is also returned for
  // a chunk that is missing, a found empty chunk looks the same as an absent one.
  for (std::size_t p = 8; p + 12 <= png.size();) {
    const std::uint32_t length = (png[p] << 24) | (png[p + 1] << 16) | (png[p + 2] << 8) | png[p + 3];
    if (std::memcmp(&png[p + 4], type, 4) == 0) return Bytes(png.begin() + p + 8, png.begin() + p + 8 + length);
    p += 12 + length;
  }
  return {};
}

std::uint32_t BigEndian32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// ImageMagick's decode as 8-bit samples, "rgb" or "rgba".
Bytes ToolDecode(const std::string& file, const std::string& layout) {
  test::TempDir dir;
  const std::string raw = dir.File("out.raw");
  // With -depth 8 and an "rgb:" or "rgba:" prefix, convert writes headerless 8-bit samples row by
  // row, the same layout OurSamples produces.
  EXPECT_EQ(test::Run("convert " + test::ShellQuote(file) + " -depth 8 " + layout + ":" + test::ShellQuote(raw)), 0);
  return test::ReadFileBytes(raw);
}

// The bitmap is taken by value, so converting it to 24 bits leaves the caller's copy alone. Each
// pixel gives R, G, B and then the mask value when `alpha` is given.
Bytes OurSamples(TBitmap bitmap, const TImageMask* alpha) {
  bitmap.SetPixelFormat(pxRgb24);
  Bytes out;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const TBgrTriple c = bitmap.GetPixel(x, y);
      out.insert(out.end(), {c.Red, c.Green, c.Blue});
      if (alpha) out.push_back(alpha->GetPixel(x, y));
    }
  return out;
}

void ExpectClose(const Bytes& ours, const Bytes& theirs, int tolerance) {
  ASSERT_EQ(ours.size(), theirs.size());
  int worst = 0;
  // The byte difference is taken in int, so it can be negative before abs; `worst` is the largest
  // gap over all samples.
  for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  EXPECT_LE(worst, tolerance);
}

class PngFiles : public ::testing::Test {
 protected:
  // Codecs are installed before each test.
  void SetUp() override { InstallFormatCodecs(); }
  test::TempDir dir_;
  // Quoted for use inside shell commands; dir_.File gives the plain path for direct file access.
  std::string File(const std::string& name) const { return test::ShellQuote(dir_.File(name)); }
  // Writes the pattern picture as source files every tool can start from.
  void MakeSources() {
    // The sources are a 29×13 colour picture, its gray version, a thresholded black-and-white
    // copy, a left-to-right ramp used as alpha, and a hand-made 16-bit gray file.
    test::WritePpm(dir_.File("s.ppm"), test::PatternBitmap(29, 13, 4));
    ASSERT_EQ(test::Run("ppmtopgm " + File("s.ppm") + " > " + File("s.pgm")), 0);
    ASSERT_EQ(test::Run("pamditherbw -threshold " + File("s.pgm") + " | pamtopnm > " + File("s.pbm")), 0);
    ASSERT_EQ(test::Run("pgmramp -lr 29 13 > " + File("ramp.pgm")), 0);
    // A P5 header with maxval 65535 means two bytes per sample, high byte first. Sample i has high
    // byte i*37 and low byte i*11, both mod 256, for 377 samples.
    Bytes deep = {'P', '5', '\n', '2', '9', ' ', '1', '3', '\n', '6', '5', '5', '3', '5', '\n'};
    for (int i = 0; i < 29 * 13; ++i) deep.insert(deep.end(), {std::uint8_t(i * 37), std::uint8_t(i * 11)});
    test::WriteFileBytes(dir_.File("s16.pgm"), deep);
  }
};

struct TVariant {
  const char* name;
  std::string command;  // writes t.png
  int bitsPerSample, samplesPerPixel;
  TPixelFormat format;
  // One is allowed when 16-bit samples are involved, since the tools round where we cut.
  int tolerance;  // 16-bit samples are cut to 8 bits, the tools round
};

// Each variant is read with a mask. Its reported depth, sample count and pixel format must match,
// the mask must be fully opaque, and the RGB samples must match convert's decode. Only 1-bit gray
// stays pxMono1; every other variant, the 1-bit palette included, comes out 24-bit.
TEST_F(PngFiles, EveryVariantFromOtherToolsDecodesAsTheyDo) {
  PICTAVO_REQUIRE_TOOL("convert");
  PICTAVO_REQUIRE_TOOL("pnmtopng");
  MakeSources();
  const std::string out = File("t.png");
  const std::string im = "convert " + File("s.ppm") + " ";
  const std::vector<TVariant> variants = {
      {"rgb 8", "pnmtopng " + File("s.ppm") + " > " + out, 8, 3, pxRgb24, 0},
      {"rgb 16", im + "-depth 16 PNG48:" + out, 16, 3, pxRgb24, 1},
      {"rgb 8 interlaced", "pnmtopng -interlace " + File("s.ppm") + " > " + out, 8, 3, pxRgb24, 0},
      {"gray 1", "pnmtopng " + File("s.pbm") + " > " + out, 1, 1, pxMono1, 0},
      {"gray 2", "pamdepth 3 " + File("s.pgm") + " | pnmtopng > " + out, 2, 1, pxRgb24, 0},
      {"gray 4", "pamdepth 15 " + File("s.pgm") + " | pnmtopng > " + out, 4, 1, pxRgb24, 0},
      {"gray 8", "pnmtopng " + File("s.pgm") + " > " + out, 8, 1, pxRgb24, 0},
      {"gray 16", "pnmtopng " + File("s16.pgm") + " > " + out, 16, 1, pxRgb24, 1},
      {"gray 4 interlaced", "pamdepth 15 " + File("s.pgm") + " | pnmtopng -interlace > " + out, 4, 1, pxRgb24, 0},
      {"palette 1 in two colours", "pnmquant 2 " + File("s.ppm") + " | pnmtopng > " + out, 1, 1, pxRgb24, 0},
      {"palette 2", "pnmquant 4 " + File("s.ppm") + " | pnmtopng > " + out, 2, 1, pxRgb24, 0},
      {"palette 4", "pnmquant 16 " + File("s.ppm") + " | pnmtopng > " + out, 4, 1, pxRgb24, 0},
      {"palette 8", "pnmquant 200 " + File("s.ppm") + " | pnmtopng > " + out, 8, 1, pxRgb24, 0},
      {"palette 8 interlaced", "pnmquant 200 " + File("s.ppm") + " | pnmtopng -interlace > " + out, 8, 1, pxRgb24, 0},
  };
  for (const TVariant& v : variants) {
    SCOPED_TRACE(v.name);
    // Tool messages on stderr are discarded; only the exit status counts.
    ASSERT_EQ(test::Run(v.command + " 2>/dev/null"), 0);
    TImageParams params;
    const TPngRead r = ReadPng(test::ReadFileBytes(dir_.File("t.png")), params, true);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(params.BitsPerSample, v.bitsPerSample);
    EXPECT_EQ(params.SamplesPerPixel, v.samplesPerPixel);
    EXPECT_EQ(r.Bitmap.PixelFormat(), v.format);
    EXPECT_TRUE(r.Mask.FullyOpaque());
    ExpectClose(OurSamples(r.Bitmap, nullptr), ToolDecode(dir_.File("t.png"), "rgb"), v.tolerance);
  }
}

TEST_F(PngFiles, AlphaVariantsKeepTheirAlphaInTheMaskUnblended) {
  PICTAVO_REQUIRE_TOOL("convert");
  PICTAVO_REQUIRE_TOOL("pnmtopng");
  MakeSources();
  const std::string out = File("t.png");
  // Uses ramp.pgm as the opacity of s.ppm, so alpha runs from transparent on the left to opaque on
  // the right.
  const std::string withAlpha = "convert " + File("s.ppm") + " " + File("ramp.pgm") +
                                " -alpha off -compose CopyOpacity -composite ";
  const std::vector<TVariant> variants = {
      {"rgba 8", "pnmtopng -alpha=" + File("ramp.pgm") + " " + File("s.ppm") + " > " + out, 8, 4, pxRgb24, 0},
      {"rgba 16", withAlpha + "-depth 16 PNG64:" + out, 16, 4, pxRgb24, 1},
      {"rgba 8 interlaced", "pnmtopng -interlace -alpha=" + File("ramp.pgm") + " " + File("s.ppm") + " > " + out, 8, 4, pxRgb24, 0},
      {"gray alpha 8", "pnmtopng -alpha=" + File("ramp.pgm") + " " + File("s.pgm") + " > " + out, 8, 2, pxRgb24, 0},
      {"palette with tRNS", withAlpha + "-colors 30 PNG8:" + out, 8, 1, pxRgb24, 0},
  };
  for (const TVariant& v : variants) {
    SCOPED_TRACE(v.name);
    ASSERT_EQ(test::Run(v.command + " 2>/dev/null"), 0);
    TImageParams params;
    // This background is set before the read and must come back unchanged. With a mask requested,
    // colours are compared with alpha interleaved, so any blending with the background would show
    // as a mismatch.
    params.PngBackground = {1, 2, 3};
    const TPngRead r = ReadPng(test::ReadFileBytes(dir_.File("t.png")), params, true);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(params.BitsPerSample, v.bitsPerSample);
    EXPECT_EQ(params.SamplesPerPixel, v.samplesPerPixel);
    EXPECT_FALSE(r.Mask.FullyOpaque());
    EXPECT_EQ(params.PngBackground, (TBgrTriple{1, 2, 3}));
    ExpectClose(OurSamples(r.Bitmap, &r.Mask), ToolDecode(dir_.File("t.png"), "rgba"), v.tolerance);
  }
}

// Without a mask the alpha is composed over the file's bKGD when it has one, else over
// the caller's colour; netpbm's own composition is the reference.
TEST_F(PngFiles, WithoutAMaskAlphaIsComposedOverTheRightBackground) {
  PICTAVO_REQUIRE_TOOL("pnmtopng");
  PICTAVO_REQUIRE_TOOL("pngtopam");
  MakeSources();
  struct Case {
    const char* name;
    std::string options;
    std::string mixBackground;
    TBgrTriple expectedBackground;
  };
  // TBgrTriple holds blue, green, red, so {10, 200, 30} is rgb:1e/c8/0a. In the bKGD case the
  // file's colour must replace the caller's, and pngtopam mixes over that same colour.
  const std::vector<Case> cases = {
      {"no bKGD", "", "rgb:1e/c8/0a", {10, 200, 30}},
      {"bKGD", "-background=rgb:40/80/c0", "rgb:40/80/c0", {0xC0, 0x80, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(test::Run("pnmtopng " + c.options + " -alpha=" + File("ramp.pgm") + " " + File("s.ppm") + " > " +
                        File("t.png")), 0);
    ASSERT_EQ(test::Run("pngtopam -mix -background=" + c.mixBackground + " " + File("t.png") + " | ppmtoppm > " +
                        File("mixed.ppm")), 0);
    TImageParams params;
    params.PngBackground = {10, 200, 30};
    const TPngRead r = ReadPng(test::ReadFileBytes(dir_.File("t.png")), params, false);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(params.PngBackground, c.expectedBackground);
    TBitmap mixed;
    ASSERT_TRUE(test::ReadPpm(dir_.File("mixed.ppm"), mixed));
    // One step of rounding is allowed between our composition and netpbm's.
    ExpectClose(OurSamples(r.Bitmap, nullptr), OurSamples(mixed, nullptr), 1);
  }
}

TEST_F(PngFiles, BackgroundChunkIsScaledByTheFileDepth) {
  PICTAVO_REQUIRE_TOOL("pnmtopng");
  struct Case {
    const char* name;
    std::string source;  // a netpbm image on standard output
    std::string background;
    TBgrTriple expected;
  };
  // Each expected value survives the file's depth exactly. 0xaa is level 2 of a 2-bit scale (2 ×
  // 85 = 170), and TBgrTriple order turns rgb:12/34/56 into {0x56, 0x34, 0x12}.
  const std::vector<Case> cases = {
      {"gray 2", "printf 'P2\\n4 1\\n3\\n0 1 2 3\\n'", "rgb:aa/aa/aa", {170, 170, 170}},
      {"rgb 8", "printf 'P3\\n2 1\\n255\\n1 2 3 4 5 6\\n'", "rgb:12/34/56", {0x56, 0x34, 0x12}},
      {"rgb 16", "printf 'P3\\n2 1\\n65535\\n1 2 3 4 5 6\\n'", "rgb:12/34/56", {0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(test::Run(c.source + " | pnmtopng -background=" + c.background + " > " + File("t.png")), 0);
    TImageParams params;
    const TPngRead r = ReadPng(test::ReadFileBytes(dir_.File("t.png")), params, false);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(params.PngBackground, c.expected);
  }
}

TEST_F(PngFiles, ResolutionGoesBothWaysInPixelsPerMetre) {
  TImageParams params;
  params.DpiX = 300;
  params.DpiY = 72;
  const Bytes png = WritePng(test::PatternBitmap(3, 2), params);
  const Bytes phys = Chunk(png, "pHYs");
  ASSERT_EQ(phys.size(), 9u);
  // Dots per inch become pixels per metre and are rounded: 300/0.0254 = 11811.02 → 11811, and
  // 72/0.0254 = 2834.6 → 2835. The unit byte 1 means metres.
  EXPECT_EQ(BigEndian32(&phys[0]), 11811u);
  EXPECT_EQ(BigEndian32(&phys[4]), 2835u);
  EXPECT_EQ(phys[8], 1);
  TImageParams read;
  ReadPng(png, read, false);
  // Converting back rounds to whole dots: 11811 × 0.0254 = 299.9994 → 300, and 2835 × 0.0254 =
  // 72.009 → 72.
  EXPECT_EQ(read.DpiX, 300);
  EXPECT_EQ(read.DpiY, 72);
}

TEST_F(PngFiles, PaletteSavesPutTheBackgroundFirstAndShiftTheColours) {
  const TBitmap picture = test::PatternBitmap(40, 30);
  for (int bits : {4, 8}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    TImageParams params;
    params.SamplesPerPixel = 1;
    params.BitsPerSample = bits;
    params.PngBackground = {9, 8, 7};
    const Bytes png = WritePng(picture, params);
    const Bytes ihdr = Chunk(png, "IHDR");
    EXPECT_EQ(ihdr[8], 8);
    EXPECT_EQ(ihdr[9], 3);
    const Bytes plte = Chunk(png, "PLTE");
    // 4 bits give 16 colours and 8 bits give min(256, 255) = 255; one more entry is always the
    // background, placed first.
    const int colours = std::min(1 << bits, 255);
    ASSERT_EQ(plte.size(), std::size_t(colours + 1) * 3);
    // The background {9, 8, 7} in blue-green-red order is stored as R, G, B = 7, 8, 9.
    EXPECT_EQ(Bytes(plte.begin(), plte.begin() + 3), (Bytes{7, 8, 9}));
    EXPECT_TRUE(Chunk(png, "tRNS").empty());

    std::vector<TBgrTriple> palette(static_cast<std::size_t>(colours));
    // A quantizer built on the same picture and colour count reproduces the writer's palette. This
    // is why bKGD must be its index plus one, and why decoded pixels must equal its colours.
    TColorQuantizer quantizer(picture, palette.data(), colours);
    const Bytes bkgd = Chunk(png, "bKGD");
    ASSERT_EQ(bkgd.size(), 1u);
    EXPECT_EQ(bkgd[0], 1 + quantizer.ColorIndex(params.PngBackground));
    TImageParams read;
    const TPngRead r = ReadPng(png, read, true);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_EQ(read.ColorMapCount(), colours + 1);
    for (std::int32_t y = 0; y < 30; ++y)
      for (std::int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(r.Bitmap.GetPixel(x, y), palette[quantizer.ColorIndex(picture.GetPixel(x, y))]);
  }
}

TEST_F(PngFiles, MaskDecidesBetweenAlphaChannelTransparentEntryAndNone) {
  const TBitmap picture = test::PatternBitmap(16, 8);
  TImageMask mask;
  mask.ResetOpaque(16, 8);
  struct Case {
    const char* name;
    int samplesPerPixel;
    bool partlyTransparent;
    int colorType;
  };
  const std::vector<Case> cases = {
      {"opaque mask adds nothing", 3, false, 2},
      {"true colour with alpha", 3, true, 6},
      {"palette with transparent entry 0", 1, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mask is reused across cases. Row 3 gets values 0, 16, ..., 240, none of them 255, so in
    // the palette case the whole row reads back as 0 through tRNS entry 0.
    if (c.partlyTransparent) {
      for (std::int32_t x = 0; x < 16; ++x) mask.SetPixel(x, 3, std::uint8_t(x * 16));
    }
    TImageParams params;
    params.SamplesPerPixel = c.samplesPerPixel;
    const Bytes png = WritePng(picture, params, &mask);
    EXPECT_EQ(Chunk(png, "IHDR")[9], c.colorType);
    TImageParams read;
    const TPngRead r = ReadPng(png, read, true);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    for (std::int32_t x = 0; x < 16; ++x) {
      const std::uint8_t written = mask.GetPixel(x, 3);
      const std::uint8_t expected = c.colorType == 3 ? (written == 255 ? 255 : 0) : written;
      EXPECT_EQ(r.Mask.GetPixel(x, 3), expected) << x;
      if (c.colorType != 3) {
        // Pixels are compared only outside the palette case, since quantizing changes them there.
        EXPECT_EQ(r.Bitmap.GetPixel(x, 3), picture.GetPixel(x, 3));
      }
    }
    if (c.colorType == 3) {
      EXPECT_EQ(Chunk(png, "tRNS"), Bytes{0});
    }
  }
}

TEST_F(PngFiles, OneBitAndOutOfRangeDepthsKeepTwoColoursInAOneBitPalette) {
  const TBgrTriple red{0, 0, 255}, blue{255, 0, 0};
  TBitmap twoColours(9, 2, pxRgb24);
  twoColours.Fill(RgbColor(255, 0, 0));
  twoColours.SetPixel(4, 1, blue);
  // A depth of 1, 0 or -3 with one sample all give a 1-bit palette of two entries (6 bytes), and
  // the red and blue pixels come back exact.
  for (int bits : {1, 0, -3}) {
    SCOPED_TRACE(bits);
    TImageParams params;
    params.BitsPerSample = bits;
    params.SamplesPerPixel = 1;
    const Bytes png = WritePng(twoColours, params);
    const Bytes ihdr = Chunk(png, "IHDR");
    EXPECT_EQ(ihdr[8], 1);
    EXPECT_EQ(ihdr[9], 3);
    EXPECT_EQ(Chunk(png, "PLTE").size(), 6u);
    TImageParams read;
    const TPngRead r = ReadPng(png, read, false);
    ASSERT_EQ(r.Bitmap.PixelFormat(), pxRgb24);
    EXPECT_EQ(r.Bitmap.GetPixel(4, 1), blue);
    EXPECT_EQ(r.Bitmap.GetPixel(5, 1), red);
  }
  TBitmap blackWhite(9, 2, pxRgb24);
  blackWhite.SetPixel(4, 1, {255, 255, 255});
  TImageParams bw;
  bw.BitsPerSample = 1;
  bw.SamplesPerPixel = 1;
  const Bytes gray = WritePng(blackWhite, bw);
  // With only one pixel set white and 1 bit per sample, the writer picks gray colour type 0 and
  // writes no palette.
  EXPECT_EQ(Chunk(gray, "IHDR")[9], 0);
  EXPECT_TRUE(Chunk(gray, "PLTE").empty());
  TImageParams deep;
  deep.BitsPerSample = 16;
  deep.SamplesPerPixel = 1;
  // Sixteen bits with one sample give a full 256-entry palette.
  EXPECT_EQ(Chunk(WritePng(test::PatternBitmap(30, 30), deep), "PLTE").size(), 256u * 3);
}

TEST_F(PngFiles, CompressionLevelAndFilterReachTheData) {
  const TBitmap picture = test::PatternBitmap(200, 100);
  std::vector<std::size_t> sizes;
  for (int level : {0, 5, 9}) {
    TImageParams params;
    params.PngCompression = level;
    params.PngFilter = 1;
    const Bytes png = WritePng(picture, params);
    sizes.push_back(png.size());
    if (level == 0) {
      // Byte 2 is the first byte after the two-byte zlib header. Its bits 1–2 are the block type,
      // and 00 means stored.
      EXPECT_EQ(Chunk(png, "IDAT")[2] & 0x06, 0) << "first deflate block is stored";
      // A stored copy holds at least 100 rows × (1 filter byte + 200 × 3 sample bytes).
      EXPECT_GE(png.size(), 100u * (1 + 600));
    }
    TImageParams read;
    EXPECT_EQ(ReadPng(png, read, false).Bitmap, picture);
  }
  // Level 0 must be strictly larger than level 5, and level 9 no larger than level 5; every level
  // still decodes to the same picture.
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_GE(sizes[1], sizes[2]);
}

TEST_F(PngFiles, InterlacedSavesLoadBackTheSame) {
  const TBitmap picture = test::PatternBitmap(37, 19);
  TImageMask mask;
  mask.ResetOpaque(37, 19);
  // Diagonal mask values run from 0 to 180; without a mask the read mask must be 255 there.
  for (std::int32_t y = 0; y < 19; ++y) mask.SetPixel(y, y, std::uint8_t(y * 10));
  const std::vector<const TImageMask*> masks = {nullptr, &mask};
  for (const TImageMask* m : masks) {
    TImageParams params;
    params.PngInterlaced = true;
    const Bytes png = WritePng(picture, params, m);
    TImageParams read;
    const TPngRead r = ReadPng(png, read, true);
    ASSERT_FALSE(r.Aborted) << r.Reason;
    EXPECT_TRUE(read.PngInterlaced);
    EXPECT_EQ(r.Bitmap, picture);
    for (std::int32_t y = 0; y < 19; ++y) EXPECT_EQ(r.Mask.GetPixel(y, y), m ? y * 10 : 255);
  }
}

TEST_F(PngFiles, EveryVariantWeWriteDecodesTheSameInOtherTools) {
  PICTAVO_REQUIRE_TOOL("convert");
  const TBitmap picture = test::PatternBitmap(45, 31, 9);
  TImageMask mask;
  mask.ResetOpaque(45, 31);
  // Alpha falls on a diagonal that wraps at row 31, with values x*5. Tool output is compared
  // exactly with our own read rather than with the source, so palette quantization does not
  // matter.
  for (std::int32_t x = 0; x < 45; ++x) mask.SetPixel(x, x % 31, std::uint8_t(x * 5));
  struct Case {
    const char* name;
    int bits, samples;
    bool interlaced, alpha;
  };
  const std::vector<Case> cases = {
      {"rgb", 8, 3, false, false},          {"rgb interlaced", 8, 3, true, false},
      {"rgba", 8, 3, false, true},          {"rgba interlaced", 8, 3, true, true},
      {"palette 8", 8, 1, false, false},    {"palette 4 with alpha", 4, 1, false, true},
      {"palette 2 interlaced", 2, 1, true, false}, {"black and white", 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageParams params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    params.PngInterlaced = c.interlaced;
    test::WriteFileBytes(dir_.File("w.png"), WritePng(picture, params, c.alpha ? &mask : nullptr));
    TImageParams read;
    const TPngRead ours = ReadPng(test::ReadFileBytes(dir_.File("w.png")), read, true);
    ASSERT_FALSE(ours.Aborted) << ours.Reason;
    EXPECT_EQ(ToolDecode(dir_.File("w.png"), "rgba"), OurSamples(ours.Bitmap, &ours.Mask));
  }
}

TEST_F(PngFiles, SignatureTestLeavesThePositionAlone) {
  TImageParams params;
  Bytes data = {1, 2, 3};
  const Bytes png = WritePng(test::PatternBitmap(2, 2), params);
  data.insert(data.end(), png.begin(), png.end());
  TMemoryStream s(data);
  // Detection starts at the current position: the signature found after three leading bytes
  // counts, and the position must be left where it was.
  s.Seek(3);
  EXPECT_TRUE(IsPngStream(s));
  EXPECT_EQ(s.Position(), 3);
  s.Seek(0);
  EXPECT_FALSE(IsPngStream(s));
  EXPECT_EQ(s.Position(), 0);
  // Five bytes are shorter than the 8-byte signature, so detection fails and the position stays at
  // 0.
  TMemoryStream shortStream(Bytes(png.begin(), png.begin() + 5));
  EXPECT_FALSE(IsPngStream(shortStream));
  EXPECT_EQ(shortStream.Position(), 0);
}

TEST_F(PngFiles, DamagedDataAbortsWithAReasonAndKeepsDecodedRows) {
  // Stored deflate blocks, so half the file holds the first rows whole.
  const TBitmap picture = test::PatternBitmap(128, 128);
  TImageParams params;
  params.PngCompression = 0;
  const Bytes png = WritePng(picture, params);
  Bytes badCrc = png;
  // 8 signature bytes, 8 bytes of IHDR length and type, and its 13-byte payload reach the first
  // byte of the IHDR CRC.
  badCrc[8 + 8 + 13] ^= 0xFF;
  struct Case {
    const char* name;
    Bytes data;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"cut short", Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)), "damaged"},
      {"header CRC", badCrc, "damaged"},
      {"not a PNG", Bytes(100, 7), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageParams read;
    const TPngRead r = ReadPng(c.data, read, false);
    EXPECT_TRUE(r.Aborted);
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
  }
  TImageParams read;
  // Stored blocks hold 128 rows × (1 + 384) = 49280 raw bytes, so half the file still carries
  // about 64 whole rows. Row 10 must be intact, and the bitmap keeps its full height.
  const TPngRead half = ReadPng(Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)), read, false);
  ASSERT_EQ(half.Bitmap.Height(), 128);
  EXPECT_EQ(half.Bitmap.GetPixel(5, 10), picture.GetPixel(5, 10));
}

// A signature and a header chunk with a correct CRC, then whatever follows.
Bytes PngWithHeader(std::uint32_t width, std::uint32_t height, const Bytes& rest) {
  // The header declares 8-bit RGB, non-interlaced. The CRC runs over the 17 bytes of type and
  // payload that start after the signature and length.
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height}) png.insert(png.end(), {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)});
  png.insert(png.end(), {8, 2, 0, 0, 0});
  const uLong crc = crc32(0, png.data() + 12, 17);
  png.insert(png.end(), {Bytes::value_type(crc >> 24), Bytes::value_type(crc >> 16), Bytes::value_type(crc >> 8), Bytes::value_type(crc)});
  png.insert(png.end(), rest.begin(), rest.end());
  return png;
}

TEST_F(PngFiles, OurSizeLimitReadsDifferentlyFromShortData) {
  struct Case {
    const char* name;
    Bytes data;
    const char* reason;
  };
  Bytes idat = {0, 0, 0, 100, 'I', 'D', 'A', 'T'};
  // The IDAT declares 100 bytes; 100 zero payload bytes follow, plus four zero bytes where its CRC
  // goes.
  idat.resize(112);
  // 2^20 × 2^20 and 0x7FFFFFFF × 1 both exceed 2^28 pixels. 15000 × 15000 = 225,000,000 stays
  // under 268,435,456, so that case fails instead on the data running out.
  const std::vector<Case> cases = {
      {"past the pixel limit", PngWithHeader(1u << 20, 1u << 20, idat), "2^28-pixel limit"},
      {"wider than any raster", PngWithHeader(0x7FFFFFFF, 1, idat), "2^28-pixel limit"},
      {"large size, tiny data", PngWithHeader(15000, 15000, idat), "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageParams read;
    const TPngRead r = ReadPng(c.data, read, false);
    EXPECT_TRUE(r.Aborted);
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    // No case may leave a partly allocated picture behind.
    EXPECT_TRUE(r.Bitmap.Empty());
  }
}

TEST_F(PngFiles, WriterErrorsReachTheCaller) {
  TImageParams params;
  TMemoryStream out;
  TLocalProgress progress;
  try {
    // An empty bitmap makes the writer throw rather than set an abort reason.
    WritePngStream(out, TBitmap(), params, nullptr, progress.Link);
    FAIL() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Error on creating PNG");
  }
}

TEST_F(PngFiles, FileLoadComposesOverTheComponentsBackground) {
  PICTAVO_REQUIRE_TOOL("pnmtopng");
  MakeSources();
  // A 1×1 white pixel with alpha 0, so the loaded result is entirely the background: RgbColor(10,
  // 20, 30) reads back as blue-green-red {30, 20, 10}, and the component keeps its background
  // afterwards.
  ASSERT_EQ(test::Run("printf 'P7\\nWIDTH 1\\nHEIGHT 1\\nDEPTH 4\\nMAXVAL 255\\nTUPLTYPE RGB_ALPHA\\nENDHDR\\n"
                      "\\377\\377\\377\\000' | pamtopng > " + File("clear.png")), 0);
  TBitmap target;
  TImageIO io;
  io.SetTargetBitmap(&target);
  io.SetBackground(RgbColor(10, 20, 30));
  io.LoadFromFile(dir_.File("clear.png"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  EXPECT_EQ(target.GetPixel(0, 0), (TBgrTriple{30, 20, 10}));
  EXPECT_EQ(io.Background(), RgbColor(10, 20, 30));
}

}  // namespace
}  // namespace pictavo
