// Files as a first user meets them: palette colours kept through a load and a save in
// every format, empty images refused by every writer, and files whose extension lies.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The triples are stored blue, green, red, so kRed sets only its last member.
constexpr TBgrTriple kRed{0, 0, 255}, kWhite{255, 255, 255};

// Most significant byte first, as PNG lengths and CRCs require.
void PutBigEndian(Bytes& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(v >> shift));
}

// The CRC covers the chunk type and data but not the length, so both are gathered in `body` before
// hashing.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBigEndian(out, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A palette PNG built byte by byte, so no writer of ours shapes the fixture.
Bytes PalettePng(std::uint32_t width, std::uint32_t height, int depth, const std::vector<TBgrTriple>& palette,
                 const std::vector<Bytes>& rows) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBigEndian(ihdr, width);
  PutBigEndian(ihdr, height);
  // Bit depth, colour type 3 (palette), then the compression, filter and interlace methods, all
  // zero.
  ihdr.insert(ihdr.end(), {std::uint8_t(depth), 3, 0, 0, 0});
  PutChunk(png, "IHDR", ihdr);
  Bytes plte;
  for (TBgrTriple c : palette) plte.insert(plte.end(), {c.Red, c.Green, c.Blue});
  PutChunk(png, "PLTE", plte);
  Bytes raw;
  for (const Bytes& row : rows) {
    // Each scanline begins with filter type 0, so the row bytes are stored unfiltered.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // compress is given a compressBound-sized buffer and returns the bytes it used in `size`, which
  // trims the vector.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

// 16 x 8, one bit a pixel: four white, four red, four red, four white on every row.
Bytes RedAndWhitePng() { return PalettePng(16, 8, 1, {kRed, kWhite}, std::vector<Bytes>(8, Bytes{0xF0, 0x0F})); }

class FirstUseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFormatCodecs();
    InstallLzwHooks();
    io_.SetAttachedView(&view_);
  }
  // Returns the path so that writing and loading can be chained in one expression.
  std::string Write(const std::string& name, const Bytes& bytes) {
    test::WriteFileBytes(dir_.File(name), bytes);
    return dir_.File(name);
  }
  // Loads into the test's own view and fails the test when the load did.
  void Load(const std::string& path) {
    io_.LoadFromFile(path);
    ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  }
  // Reads through a fresh view and reader, so nothing held in the fixture's io_ can shape the
  // result.
  static TBitmap Reload(const std::string& path) {
    THeadlessView view;
    TImageIO io;
    io.SetAttachedView(&view);
    io.LoadFromFile(path);
    EXPECT_FALSE(io.Aborted) << path << ": " << io.AbortReason;
    return view.Image();
  }

  test::TempDir dir_;
  THeadlessView view_;
  TImageIO io_;
};

TEST_F(FirstUseFiles, TwoPaletteColoursSurviveEveryWriterAtOneBit) {
  Load(Write("rw.png", RedAndWhitePng()));
  ASSERT_EQ(io_.Params.BitsPerSample, 1);
  for (const char* ext : {".png", ".bmp", ".ppm", ".tif", ".gif"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir_.File(std::string("out") + ext);
    io_.SaveToFile(out);
    ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
    const TBitmap back = Reload(out);
    ASSERT_EQ(back.PixelFormat(), pxRgb24);
    // Index 1 is white and index 0 red. The high nibble of 0xF0 makes pixels 0 to 3 white and
    // pixel 4 the first red one, and the low nibble of 0x0F makes pixel 15 white.
    EXPECT_EQ(back.GetPixel(0, 0), kWhite);
    EXPECT_EQ(back.GetPixel(4, 0), kRed);
    EXPECT_EQ(back.GetPixel(15, 7), kWhite);
  }
  // The .ppm writer must pick the binary colour form P6 even for a two-colour image.
  const Bytes ppm = test::ReadFileBytes(dir_.File("out.ppm"));
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 2), "P6");
}

TEST_F(FirstUseFiles, PaletteColoursThatFitComeBackExactly) {
  const std::vector<TBgrTriple> four = {kWhite, {199, 6, 214}, {30, 20, 10}, {255, 128, 0}};
  std::vector<Bytes> rows;
  // Row y holds all four indices plus y and 3 - y, so each row differs from the others.
  for (std::uint8_t y = 0; y < 4; ++y) rows.push_back({0, 1, 2, 3, y, std::uint8_t(3 - y), 1, 2});
  Load(Write("four.png", PalettePng(8, 4, 8, four, rows)));
  const TBitmap original = view_.Image();
  for (const char* ext : {".png", ".bmp", ".pcx", ".tga", ".ppm"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir_.File(std::string("four") + ext);
    io_.SaveToFile(out);
    ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
    EXPECT_TRUE(Reload(out) == original);
  }
}

TEST_F(FirstUseFiles, AOneBitBitmapShowsTheColoursOfItsPalette) {
  // 8 x 1, bits 0xF0, palette blue then red: four red pixels, four blue.
  Bytes bmp = {'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
  // Zero-fills the rest of the 40-byte info header; the palette starts at 54 and the pixels at the
  // offset 62 stored in the file header.
  bmp.resize(54, 0);
  // Palette entries are blue, green, red, reserved: entry 0 is pure blue and entry 1 pure red. The
  // pixel byte 0xF0 is followed by padding to a 4-byte row.
  bmp.insert(bmp.end(), {255, 0, 0, 0, 0, 0, 255, 0, 0xF0, 0, 0, 0});
  Load(Write("blue-red.bmp", bmp));
  ASSERT_EQ(view_.Image().PixelFormat(), pxRgb24);
  EXPECT_EQ(view_.Image().GetPixel(0, 0), kRed);
  EXPECT_EQ(view_.Image().GetPixel(7, 0), (TBgrTriple{255, 0, 0}));
}

TEST_F(FirstUseFiles, NoWriterWritesAnEmptyImage) {
  // A fresh view holds no image, so every writer below is asked to save an empty bitmap.
  ASSERT_TRUE(view_.Image().Empty());
  for (const char* ext : {".png", ".jpg", ".tif", ".bmp", ".pcx", ".tga", ".ppm", ".pgm", ".pbm", ".gif"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir_.File(std::string("empty") + ext);
    io_.SaveToFile(out);
    EXPECT_TRUE(io_.Aborted);
    EXPECT_NE(io_.AbortReason.find("empty"), std::string::npos) << io_.AbortReason;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(FirstUseFiles, AFileLoadsByItsSignatureWhenItsExtensionLies) {
  Load(Write("photo.jpg", RedAndWhitePng()));
  // The .jpg file holds PNG bytes, so the load goes by signature and reports that through
  // LoadedByContent.
  EXPECT_TRUE(io_.LoadedByContent);
  EXPECT_EQ(io_.Params.FileType, ftPng);
  EXPECT_EQ(view_.Image().GetPixel(4, 0), kRed);
  Load(Write("honest.png", RedAndWhitePng()));
  EXPECT_FALSE(io_.LoadedByContent);
  // No signature of another format: the extension's reader has its say.
  io_.LoadFromFile(Write("noise.png", Bytes(64, 0x42)));
  EXPECT_TRUE(io_.Aborted);
  EXPECT_FALSE(io_.LoadedByContent);
}

TEST_F(FirstUseFiles, AJpegKeepsItsQualityWhenSavedBack) {
  view_.Image() = test::PatternBitmap(64, 48);
  for (int quality : {5, 30, 50, 75, 90, 100}) {
    SCOPED_TRACE(quality);
    io_.Params.JpegQuality = quality;
    const std::string path = dir_.File("q.jpg");
    io_.SaveToFile(path);
    // A separate reader loads the file, so the quality it reports comes from the saved data rather
    // than from io_.
    THeadlessView view;
    TImageIO reader;
    reader.SetAttachedView(&view);
    reader.LoadFromFile(path);
    EXPECT_EQ(reader.Params.JpegQuality, quality);
  }
}

TEST_F(FirstUseFiles, CliConvertOfAJpegKeepsItsQuality) {
  PICTAVO_REQUIRE_TOOL("identify");
  view_.Image() = test::PatternBitmap(64, 48);
  io_.Params.JpegQuality = 90;
  io_.SaveToFile(dir_.File("a.jpg"));
  // Both paths are shell-quoted so that each one stays a single argument even if the temporary
  // directory contains spaces.
  const std::string cli = std::string(PICTAVO_CLI) + " convert " + test::ShellQuote(dir_.File("a.jpg")) + " " +
                          test::ShellQuote(dir_.File("b.jpg"));
  ASSERT_EQ(test::Run(cli), 0);
  std::string quality;
  ASSERT_EQ(test::Run("identify -format %Q " + test::ShellQuote(dir_.File("b.jpg")), &quality), 0);
  EXPECT_NEAR(std::stoi(quality), 90, 1);
}

TEST_F(FirstUseFiles, CanSaveToNamesOnlyFormatsWithAWriter) {
  // Extension case does not matter (b.JPG). .emf is read through the metafile path but has no
  // writer, and a name without an extension is refused.
  for (const char* name : {"a.png", "b.JPG", "c.tif", "d.pbm", "e.gif"}) EXPECT_TRUE(TImageIO::CanSaveTo(name)) << name;
  for (const char* name : {"a.ico", "b.cur", "c.wmf", "d.emf", "noextension"}) EXPECT_FALSE(TImageIO::CanSaveTo(name)) << name;
}

}  // namespace
}  // namespace pictavo
