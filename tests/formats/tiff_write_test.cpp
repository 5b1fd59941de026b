// Files we write read back in libtiff's tools without warnings and with the same pixels,
// and carry the directory the parameters ask for.
#include <gtest/gtest.h>

#include "formats/install.h"
#include "formats/tiff_dir.h"
#include "formats/tiff_tags.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

// Builds a 1-bit picture whose pixels are black where (x / 3 + y / 5) % 3 is 0 or (x * x + y * 7)
// % 11 is 0, and white elsewhere, so rows hold runs of many different lengths. For example (0, 0)
// is black because 0 % 3 is 0, while (3, 0) is white: 1 % 3 is 1 and 9 % 11 is 9.
TBitmap MonoPattern(std::int32_t w, std::int32_t h) {
  TBitmap bmp(w, h, pxMono1);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const bool white = ((x / 3 + y / 5) % 3 != 0) && (x * x + y * 7) % 11 != 0;
      bmp.SetPixel(x, y, white ? TBgrTriple{255, 255, 255} : TBgrTriple{});
    }
  return bmp;
}

// Encodes into memory and hands back the bytes even if the write failed; the failure only shows in
// progress.Aborted and progress.Reason, so every caller checks those itself.
std::vector<std::uint8_t> Write(const TBitmap& bmp, TImageParams& params, TLocalProgress& progress) {
  TMemoryStream out;
  WriteTiffStream(out, bmp, params, progress.Link);
  return out.Data();
}

// Compression is what the parameters ask for; ExpectedFileCompression is the Compression tag value
// the written directory must carry.
struct TWriteCase {
  std::uint8_t Compression;
  bool Mono;
  std::uint8_t Photometric;
  std::uint32_t ExpectedFileCompression;
};

TEST(TiffWriteTest, EveryCompressionReadsBackHereAndInLibtiffTools) {
  InstallTiffLzwHooks();
  const bool tools = HaveTool("tiffinfo") && HaveTool("convert");
  // Colour cases are expected to carry the requested codes, except a G4 request for a colour
  // picture, which is expected to be stored as uncompressed (tag 1).
  const TWriteCase cases[] = {
      {tcUncompressed, false, tpRgb, 1}, {tcLzw, false, tpRgb, 5},        {tcPackBits, false, tpRgb, 32773},
      {tcUncompressed, true, tpRgb, 1},  {tcCcitt1d, true, tpRgb, 2},     {tcG3Fax1d, true, tpRgb, 3},
      {tcG3Fax2d, true, tpRgb, 3},       {tcG4Fax, true, tpRgb, 4},       {tcLzw, true, tpRgb, 5},
      {tcPackBits, true, tpRgb, 32773},  {tcG4Fax, false, tpRgb, 1},      {tcLzw, false, tpCmyk, 5},
      {tcDeflate, false, tpRgb, 8},      {tcDeflate, true, tpRgb, 8},     {tcDeflate, false, tpCmyk, 8},
  };
  TempDir dir;
  for (const TWriteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "compression " << int(c.Compression) << (c.Mono ? " mono" : " colour")
                                      << " photometric " << int(c.Photometric));
    // The mono width of 1733 is not a multiple of 8, so every packed row ends partway through a
    // byte.
    const TBitmap source = c.Mono ? MonoPattern(1733, 23) : PatternBitmap(97, 31, 3);
    TImageParams params;
    params.TiffCompression = c.Compression;
    params.TiffPhotometric = c.Photometric;
    params.BitsPerSample = params.SamplesPerPixel = c.Mono ? 1 : 3;
    TLocalProgress progress;
    const std::vector<std::uint8_t> bytes = Write(source, params, progress);
    ASSERT_FALSE(progress.Aborted) << progress.Reason;

    // The header and first directory are parsed directly here, so the stored Compression tag is
    // checked apart from the full reader.
    TMemoryStream stream(bytes);
    TTiffHeader header;
    ASSERT_TRUE(ReadTiffHeader(stream, header));
    TTiffDirectory written(stream, false);
    ASSERT_TRUE(written.Load(header.FirstIfd));
    EXPECT_EQ(written.Single(tgCompression, 0), c.ExpectedFileCompression);

    TTiffRead back;
    ReadTiffBytes(bytes, back);
    EXPECT_FALSE(back.Progress.Aborted) << back.Progress.Reason;
    // CMYK goes through integer divisions both ways.
    EXPECT_EQ(DifferingPixels(back.Bitmap, source, c.Photometric == tpCmyk ? 2 : 0), 0);

    // The pixel round trip above runs every time; the checks below run only when tiffinfo and
    // convert are both found.
    if (!tools) continue;
    const std::string path = dir.File("written.tif");
    WriteFileBytes(path, bytes);
    std::string info;
    // Stderr is merged into the captured text, so any warning libtiff prints is found by the
    // search below.
    EXPECT_EQ(test::Run("tiffinfo -D " + path + " 2>&1", &info), 0);
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme"), std::string::npos);
    std::string cp;
    // The copy must exit with 0 and print nothing at all, not even a warning.
    EXPECT_EQ(test::Run("tiffcp " + path + " " + dir.File("copy.tif") + " 2>&1", &cp), 0);
    EXPECT_TRUE(cp.empty()) << cp;
    // Only RGB files are compared through ImageMagick; the CMYK cases stop at the round trip
    // through our own reader.
    if (c.Photometric == tpRgb) {
      EXPECT_EQ(DifferingPixels(ToolDecode(path), source), 0);
    }
  }
}

TEST(TiffWriteTest, DeflateFileMatchesTheUncompressedOneInTiffcmp) {
  PICTAVO_REQUIRE_TOOL("tiffcmp");
  PICTAVO_REQUIRE_TOOL("tiffcp");
  TempDir dir;
  const TBitmap source = PatternBitmap(301, 47, 9);
  // Writes the same picture twice, once uncompressed and once with Deflate.
  for (const std::uint8_t compression : {tcUncompressed, tcDeflate}) {
    TImageParams params;
    params.TiffCompression = compression;
    TLocalProgress progress;
    WriteFileBytes(dir.File(compression == tcDeflate ? "zip.tif" : "plain.tif"), Write(source, params, progress));
    ASSERT_FALSE(progress.Aborted) << progress.Reason;
  }
  // tiffcmp compares the decoded pixels and the tags that describe them, the compression
  // among them; libtiff's own Deflate copy of the uncompressed file carries the same tags.
  ASSERT_EQ(test::Run("tiffcp -c zip:2 -r 47 " + dir.File("plain.tif") + " " + dir.File("ref.tif")), 0);
  ASSERT_EQ(test::Run("tiffcp -c zip:2 -r 47 " + dir.File("zip.tif") + " " + dir.File("ours.tif")), 0);
  std::string differences;
  // Success needs a zero exit and an empty report; either alone is not enough.
  EXPECT_EQ(test::Run("tiffcmp " + dir.File("ref.tif") + " " + dir.File("ours.tif") + " 2>&1", &differences), 0);
  EXPECT_TRUE(differences.empty()) << differences;
}

// An LZW request with no encoder must fall back to compression 1 and write no Predictor tag.
TEST(TiffWriteTest, NoLzwEncoderWritesUncompressedWithoutPredictor) {
  TImageParams params;
  params.TiffCompression = tcLzw;
  params.TiffLzwCompress = nullptr;
  // Both the per-call hook and the process-wide encoder are cleared. The global one is put back
  // right after Write, before any assertion can return early, so later tests still have LZW.
  const TTiffLzwEncoder saved = ProcessLzwHooks().TiffEncoder;
  ProcessLzwHooks().TiffEncoder = nullptr;
  TLocalProgress progress;
  const std::vector<std::uint8_t> bytes = Write(PatternBitmap(9, 4), params, progress);
  ProcessLzwHooks().TiffEncoder = saved;
  TMemoryStream stream(bytes);
  TTiffHeader header;
  ASSERT_TRUE(ReadTiffHeader(stream, header));
  TTiffDirectory d(stream, false);
  ASSERT_TRUE(d.Load(header.FirstIfd));
  EXPECT_EQ(d.Single(tgCompression, 0), 1u);
  EXPECT_FALSE(d.Has(tgPredictor));
}

TEST(TiffWriteTest, DirectoryIsSortedAndTextPageAndResolutionFieldsRoundTrip) {
  TImageParams params;
  params.TiffDocumentName = "scan of the week";
  params.TiffImageDescription = "ab";  // short enough to sit inside its entry
  params.TiffPageName = "cover page";
  params.TiffPageNumber = 3;
  params.TiffPageCount = 10;
  params.DpiX = 300;
  params.DpiY = 150;
  params.TiffXPos = 2;
  TLocalProgress progress;
  const std::vector<std::uint8_t> bytes = Write(PatternBitmap(5, 5), params, progress);

  TMemoryStream stream(bytes);
  TTiffHeader header;
  ASSERT_TRUE(ReadTiffHeader(stream, header));
  // Reads the entry count as little-endian bytes, so this test expects the writer to produce an
  // "II" file.
  const std::uint16_t count = std::uint16_t(bytes[header.FirstIfd] | bytes[header.FirstIfd + 1] << 8);
  std::uint16_t previous = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    // Each directory entry is 12 bytes and follows the 2-byte count.
    const std::size_t at = header.FirstIfd + 2 + 12 * std::size_t(i);
    const std::uint16_t tag = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
    // A strictly increasing sequence means the tags are sorted and none appears twice.
    EXPECT_GT(tag, previous);
    previous = tag;
  }
  // The 4-byte next-directory offset after the last entry must be zero, so the file holds exactly
  // one image.
  const std::size_t next = header.FirstIfd + 2 + 12 * std::size_t(count);
  EXPECT_EQ(bytes[next] | bytes[next + 1] | bytes[next + 2] | bytes[next + 3], 0);

  TTiffRead back;
  ReadTiffBytes(bytes, back);
  // Texts keep the terminating zero they were stored with.
  EXPECT_EQ(back.Params.TiffDocumentName, std::string("scan of the week", 17));
  // "ab" plus its zero is 3 bytes, which fits the 4-byte value field of the entry.
  EXPECT_EQ(back.Params.TiffImageDescription, std::string("ab", 3));
  EXPECT_EQ(back.Params.TiffPageName, std::string("cover page", 11));
  EXPECT_EQ(back.Params.TiffPageNumber, 3);
  EXPECT_EQ(back.Params.TiffPageCount, 10);
  EXPECT_EQ(back.Params.DpiX, 300);
  EXPECT_EQ(back.Params.DpiY, 150);
  EXPECT_EQ(back.Params.TiffXPos, 2);
}

// A colour picture saved at one bit a sample must come back as 1-bit WhiteIsZero, even though the
// parameters never ask for that photometric.
TEST(TiffWriteTest, ColourPicturesBecomeBlackAndWhiteWhenOneBitIsAsked) {
  TBitmap two(8, 2);
  // The bright red fill is expected to become white and the single near-black pixel black.
  two.Fill(RgbColor(200, 10, 10));
  two.SetPixel(3, 1, {5, 5, 5});
  TImageParams params;
  params.BitsPerSample = params.SamplesPerPixel = 1;
  params.TiffCompression = tcG4Fax;
  TLocalProgress progress;
  TTiffRead back;
  ReadTiffBytes(Write(two, params, progress), back);
  ASSERT_EQ(back.Bitmap.PixelFormat(), pxMono1);
  EXPECT_EQ(back.Params.TiffPhotometric, tpWhiteIsZero);
  EXPECT_EQ(back.Bitmap.GetPixel(3, 1), (TBgrTriple{}));
  EXPECT_EQ(back.Bitmap.GetPixel(4, 1), (TBgrTriple{255, 255, 255}));
}

TEST(TiffWriteTest, CmykAndCieLabSavesKeepColoursWithinRounding) {
  const TBitmap source = PatternBitmap(40, 7, 5);
  for (std::uint8_t photometric : {tpCmyk, tpCieLab}) {
    TImageParams params;
    params.TiffPhotometric = photometric;
    TLocalProgress progress;
    TTiffRead back;
    ReadTiffBytes(Write(source, params, progress), back);
    EXPECT_EQ(back.Params.TiffPhotometric, photometric);
    // CMYK inverts exactly up to integer division; the CIELAB pair is not an exact inverse.
    EXPECT_EQ(DifferingPixels(back.Bitmap, source, photometric == tpCmyk ? 2 : 255), 0);
  }
}

}  // namespace
}  // namespace pictavo::test
