// Reading as rows: for every variant a codec streams, the rows and the parameters equal
// what the whole-raster reader makes of the same file; the variants it leaves to that
// reader are declined without a failure; damaged data fail through the link with the
// whole reader's reason.
#include <gtest/gtest.h>

#include "codec_rows_support.h"
#include "formats/install.h"
#include "formats/rgb_swap.h"
#include "imageio/param_fields.h"
#include "support/test_support.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

// What a read leaves in its record, bar the warning count: a streamed read passes its
// header to the writer before the data that may warn are decoded.
TJson Recorded(const TImageParams& params) {
  TJson json = ParamsToJson(params);
  json.erase("JpegWarningCount");
  json.erase("JpegWarningCode");
  return json;
}

// The checks run in order: a failed whole read or an aborted row read stops the comparison. Then
// the parameter records, the layout and the row count must match before any row is indexed.
void ExpectSameAsWhole(const TBothReads& r, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(r.WholeReason.empty()) << r.WholeReason;
  ASSERT_FALSE(r.RowsAborted) << r.RowsReason;
  EXPECT_EQ(Recorded(r.RowParams), Recorded(r.WholeParams));
  ASSERT_EQ(r.Layout.Width, r.Whole.Width());
  ASSERT_EQ(r.Layout.Height, r.Whole.Height());
  ASSERT_EQ(r.Layout.Format, r.Whole.PixelFormat());
  // This check makes Rows[y] exist for every y of the loop below; a row source that stopped early
  // fails here.
  ASSERT_EQ(std::int64_t(r.Rows.size()), r.Whole.Height());
  std::int32_t differing = 0;
  for (std::int32_t y = 0; y < r.Whole.Height(); ++y) {
    const std::uint8_t* whole = r.Whole.RowStart(y);
    // Each collected row holds RowBytes bytes already in B,G,R order, and is compared with that
    // many bytes from the start of the raster row. Differing rows are counted so that one message
    // reports them all.
    if (!std::equal(r.Rows[y].begin(), r.Rows[y].end(), whole)) ++differing;
  }
  EXPECT_EQ(differing, 0) << "rows differ from the whole-raster load";
}

// One file for a table: its bytes, the codec slot to read them through, and whether the row path
// must take it.
struct TReadCase {
  std::string Name;
  std::int32_t FileType;
  std::vector<std::uint8_t> Bytes;
  // True when OpenRows must return a source; false when it must decline, leaving the file to the
  // whole reader without an abort.
  bool Streams;
  // Applied to each read's parameters record before that read, never to the save; an empty
  // function leaves both records at their defaults.
  std::function<void(TImageParams&)> Prepare;
};

// Runs the table at several band heights: the source's own, one row, odd bands and all
// rows at once.
void CheckTable(const std::vector<TReadCase>& cases) {
  // For 1 << 20 the band is cut to the rows left, so a 23-row picture comes as a single band of
  // 23; 0 lets ReadBothWays take the source's PreferredRows.
  for (const TReadCase& c : cases)
    for (std::int32_t band : {0, 1, 2, 7, 1 << 20}) {
      TBothReads r;
      ReadBothWays(r, c.FileType, c.Bytes, band, c.Prepare);
      // A declined file is still opened once at each of the five band heights.
      if (!c.Streams) {
        EXPECT_FALSE(r.Streamed) << c.Name;
        EXPECT_FALSE(r.RowsAborted) << c.Name << ": " << r.RowsReason;
        continue;
      }
      // A failure here returns from CheckTable, so the remaining cases and band heights are not
      // run.
      ASSERT_TRUE(r.Streamed) << c.Name << ": " << r.RowsReason;
      ExpectSameAsWhole(r, c.Name + " in bands of " + std::to_string(band));
    }
}

// Saves the bitmap with a fresh parameters record that `set` fills. A failed save is reported, but
// its bytes are still returned and the case using them goes on.
std::vector<std::uint8_t> Saved(std::int32_t fileType, const TBitmap& bitmap,
                                const std::function<void(TImageParams&)>& set) {
  TImageParams params;
  set(params);
  const TSaved saved = SaveThrough(fileType, bitmap, params);
  EXPECT_FALSE(saved.Aborted) << saved.Reason;
  return saved.Bytes;
}

// A file an outside tool made from our pattern (as PPM or PBM).
std::vector<std::uint8_t> ToolMade(const TempDir& dir, const TBitmap& picture, const std::string& command,
                                   const std::string& name) {
  // Both files live in dir; `name` keeps the files of different cases apart.
  const std::string ppm = dir.File(name + ".ppm"), out = dir.File(name + ".out");
  WritePpm(ppm, picture);
  std::string cmd = command;
  // Only the first IN and the first OUT in the command are replaced, each with a shell-quoted
  // path.
  cmd.replace(cmd.find("IN"), 2, ShellQuote(ppm));
  cmd.replace(cmd.find("OUT"), 3, ShellQuote(out));
  // The tool's error output is discarded; a nonzero exit is reported, but the output file is still
  // read.
  EXPECT_EQ(Run(cmd + " 2>/dev/null"), 0) << cmd;
  return ReadFileBytes(out);
}

// Each of the files fails as rows with the whole reader's reason, and the rows after the
// break are black, not left over from an earlier band.
void ExpectDamageReported(std::int32_t fileType, const std::vector<std::vector<std::uint8_t>>& damaged) {
  for (const auto& bytes : damaged)
    for (const std::int32_t band : {1, 2, 3}) {
      // &bytes - damaged.data() is the input's index in the list, so a failure names which damaged
      // file it came from.
      SCOPED_TRACE(std::to_string(&bytes - damaged.data()) + " in bands of " + std::to_string(band));
      TBothReads r;
      ReadBothWays(r, fileType, bytes, band);
      // Each input must really be damaged: the whole reader has to fail with a reason before the
      // row read's reason means anything.
      ASSERT_FALSE(r.WholeReason.empty());
      // This holds whether or not a source was opened: damage met while opening must also abort
      // through the link instead of only declining.
      EXPECT_TRUE(r.RowsAborted);
      EXPECT_EQ(r.RowsReason, r.WholeReason);
      if (r.Streamed) {
        // Only the last row handed out is tested, and only when a source opened at all; a file
        // refused at open has no rows.
        EXPECT_TRUE(std::all_of(r.Rows.back().begin(), r.Rows.back().end(), [](std::uint8_t b) { return b == 0; }));
      }
    }
}

class CodecRowsRead : public ::testing::Test {
 protected:
  // Both installers run once before the suite's first test, ahead of every save and read below.
  static void SetUpTestSuite() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
};

TEST_F(CodecRowsRead, JpegRowsEqualTheWholeLoad) {
  PICTAVO_REQUIRE_TOOL("cjpeg");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  // Neither 37 nor 23 is a multiple of 8, so the picture ends in partial blocks on the right and
  // at the bottom.
  const TBitmap photo = PatternBitmap(37, 23, 5);
  // Each of our variants is written from the same photo; only the save parameters differ.
  auto ours = [&](std::function<void(TImageParams&)> set) { return Saved(ftJpeg, photo, set); };
  auto markers = [](TImageParams& p) {
    const std::uint8_t comment[] = {'n', 'o', 't', 'e'};
    p.JpegMarkers.AddMarker(0xFE, comment, sizeof comment);
    const std::uint8_t caption[] = {'c', 'a', 'p'};
    p.IptcInfo.AddIptcItem(2, 120, sizeof caption, caption);
    p.IptcInfo.UserChanged = true;
  };
  // Every JPEG case must stream, the progressive and arithmetic files among them. Where a case has
  // a Prepare entry, it changes the read, and both readers get the same request.
  const std::vector<TReadCase> cases = {
      {"ours, default", ftJpeg, ours([](TImageParams&) {}), true, {}},
      {"ours, progressive", ftJpeg, ours([](TImageParams& p) { p.JpegProgressive = true; }), true, {}},
      {"ours, gray", ftJpeg, ours([](TImageParams& p) { p.JpegColorSpace = jcGrayScale; }), true, {}},
      {"ours, CMYK", ftJpeg, ours([](TImageParams& p) { p.JpegColorSpace = jcCmyk; }), true, {}},
      {"ours, YCCK", ftJpeg, ours([](TImageParams& p) { p.JpegColorSpace = jcYCbCrK; }), true, {}},
      {"ours, RGB", ftJpeg, ours([](TImageParams& p) { p.JpegColorSpace = jcRgb; }), true, {}},
      {"ours, markers and IPTC", ftJpeg, ours(markers), true, {}},
      {"ours, a page", ftJpeg, Saved(ftJpeg, PageBitmap(45, 17), [](TImageParams&) {}), true, {}},
      {"ours, half size asked", ftJpeg, ours([](TImageParams&) {}), true, [](TImageParams& p) { p.JpegScale = 2; }},
      {"ours, size to cover asked", ftJpeg, ours([](TImageParams&) {}), true,
       [](TImageParams& p) { p.JpegScale = 0; p.Width = 9; p.Height = 5; }},
      {"ours, float DCT asked", ftJpeg, ours([](TImageParams&) {}), true, [](TImageParams& p) { p.JpegDctMethod = 2; }},
      {"cjpeg 4:2:0", ftJpeg, ToolMade(dir, photo, "cjpeg -sample 2x2 -outfile OUT IN", "a"), true, {}},
      {"cjpeg 4:2:2 restarts", ftJpeg, ToolMade(dir, photo, "cjpeg -sample 2x1 -restart 1 -outfile OUT IN", "b"), true, {}},
      {"cjpeg gray progressive", ftJpeg, ToolMade(dir, photo, "cjpeg -grayscale -progressive -outfile OUT IN", "c"), true, {}},
      {"cjpeg arithmetic", ftJpeg, ToolMade(dir, photo, "cjpeg -arithmetic -outfile OUT IN", "d"), true, {}},
      {"ImageMagick CMYK", ftJpeg, ToolMade(dir, photo, "convert IN -colorspace CMYK jpeg:OUT", "e"), true, {}},
      {"ImageMagick 4:4:4 with density", ftJpeg,
       ToolMade(dir, photo, "convert IN -sampling-factor 1x1 -density 150 -units PixelsPerCentimeter jpeg:OUT", "f"), true, {}},
  };
  CheckTable(cases);
}

TEST_F(CodecRowsRead, DamagedJpegFailsWithTheWholeReadersReason) {
  const std::vector<std::uint8_t> good = Saved(ftJpeg, PatternBitmap(64, 48, 3), [](TImageParams&) {});
  // From most to least data: half the file, its first 200 bytes, its first three bytes, and three
  // bytes that do not begin a JPEG.
  const std::vector<std::vector<std::uint8_t>> damaged = {
      std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 200),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 3),
      {0x00, 0x01, 0x02},
  };
  ExpectDamageReported(ftJpeg, damaged);
}

TEST_F(CodecRowsRead, PngRowsEqualTheWholeLoad) {
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  const TBitmap photo = PatternBitmap(37, 23, 5);
  auto ours = [&](const TBitmap& picture, std::function<void(TImageParams&)> set) { return Saved(ftPng, picture, set); };
  // Converts the photo with convert; the png: prefix makes the output PNG whatever the file's
  // name.
  auto magick = [&](const std::string& options, const std::string& name) {
    return ToolMade(dir, photo, "convert IN " + options + " png:OUT", name);
  };
  // Alpha from a gradient mask, composed over the file's background or the caller's.
  const std::string alpha = "\\( +clone -fx 'i/w' \\) -compose copy-opacity -composite ";
  // The two interlaced files, ours and ImageMagick's, are the only PNG cases the row path must
  // decline. The others cover depths 1, 2, 4, 8 and 16, palettes with and without transparency,
  // alpha with and without a background chunk, and a density. In "gray and alpha" the caller's
  // background is set for both reads.
  const std::vector<TReadCase> cases = {
      {"ours, RGB", ftPng, ours(photo, [](TImageParams& p) { p.SamplesPerPixel = 3; }), true, {}},
      {"ours, 1-bit page", ftPng, ours(PageBitmap(45, 17), [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; }), true, {}},
      {"ours, 4-bit palette", ftPng, ours(photo, [](TImageParams& p) { p.BitsPerSample = 4; p.SamplesPerPixel = 1; }), true, {}},
      {"ours, two colours", ftPng, ours(PageBitmap(45, 17), [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; }), true, {}},
      {"ours, interlaced", ftPng, ours(photo, [](TImageParams& p) { p.SamplesPerPixel = 3; p.PngInterlaced = true; }), false, {}},
      {"gray 8", ftPng, magick("-colorspace Gray -depth 8 -define png:color-type=0", "g8"), true, {}},
      {"gray 16", ftPng, magick("-colorspace Gray -depth 16", "g16"), true, {}},
      {"gray 2", ftPng, magick("-colorspace Gray -depth 2 -define png:bit-depth=2 -define png:color-type=0", "g2"), true, {}},
      {"RGB 16", ftPng, magick("-depth 16", "rgb16"), true, {}},
      {"RGBA", ftPng, magick(alpha + "-define png:color-type=6", "rgba"), true, {}},
      {"RGBA with a background chunk", ftPng, magick(alpha + "-background '#3366cc' -define png:color-type=6", "bkgd"), true, {}},
      {"gray and alpha", ftPng, magick("-colorspace Gray " + alpha + "-define png:color-type=4", "ga"), true,
       [](TImageParams& p) { p.PngBackground = {10, 200, 30}; }},
      {"palette with transparency", ftPng, ToolMade(dir, photo, "convert IN -fuzz 40% -transparent black PNG8:OUT", "pt"), true, {}},
      {"with density", ftPng, magick("-density 300 -units PixelsPerInch", "dpi"), true, {}},
      {"interlaced RGB", ftPng, magick("-interlace PNG", "adam7"), false, {}},
  };
  CheckTable(cases);
}

TEST_F(CodecRowsRead, PngAlphaForAMaskIsLeftToTheWholeReader) {
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  const TBitmap photo = PatternBitmap(37, 23, 5);
  // An RGBA file made the way the PNG table makes its alpha cases; without a mask, the table has
  // it streaming.
  const auto rgba = ToolMade(dir, photo, "convert IN \\( +clone -fx 'i/w' \\) -compose copy-opacity -composite png:OUT", "m");
  const auto rgb = Saved(ftPng, photo, [](TImageParams& p) { p.SamplesPerPixel = 3; });
  // This mask is the alpha target of both the whole and the row read in each of the two calls
  // below.
  TImageMask mask;
  TBothReads declined;
  // With a mask given, the RGBA file must be declined at open without an abort.
  ReadBothWays(declined, ftPng, rgba, 5, {}, &mask);
  EXPECT_FALSE(declined.Streamed);
  EXPECT_FALSE(declined.RowsAborted) << declined.RowsReason;
  // Without alpha in the file the mask is made opaque, as a whole load leaves it, and the
  // caller's background stays: the file's is for composing.
  TBothReads streamed;
  ReadBothWays(streamed, ftPng, rgb, 5, [](TImageParams& p) { p.PngBackground = {1, 2, 3}; }, &mask);
  ASSERT_TRUE(streamed.Streamed);
  ExpectSameAsWhole(streamed, "RGB with a mask");
  EXPECT_TRUE(mask.SameSize(photo.Width(), photo.Height()));
  EXPECT_TRUE(mask.FullyOpaque());
}

TEST_F(CodecRowsRead, TiffRowsEqualTheWholeLoad) {
  PICTAVO_REQUIRE_TOOL("tiffcp");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  const TBitmap photo = PatternBitmap(37, 23, 5);
  const TBitmap page = PageBitmap(45, 17);
  // Bits and samples follow the picture: a pxMono1 page saves as 1 bit and 1 sample, anything else
  // as 8 bits and 3 samples. `set` runs afterwards, so a case can override them, as CMYK does with
  // 4 samples.
  auto ours = [&](const TBitmap& picture, std::function<void(TImageParams&)> set) {
    return Saved(ftTiff, picture, [&](TImageParams& p) {
      p.BitsPerSample = picture.PixelFormat() == pxMono1 ? 1 : 8;
      p.SamplesPerPixel = picture.PixelFormat() == pxMono1 ? 1 : 3;
      set(p);
    });
  };
  // tiffcp over one of our uncompressed files.
  auto tiffcp = [&](const TBitmap& picture, const std::string& options, const std::string& name) {
    const std::string in = dir.File(name + ".in.tif"), out = dir.File(name + ".tif");
    // tiffcp reads a default save of ours and rewrites it with the case's options, such as rows
    // per strip (-r) and compression (-c).
    WriteFileBytes(in, ours(picture, [](TImageParams&) {}));
    EXPECT_EQ(test::Run("tiffcp " + options + " " + ShellQuote(in) + " " + ShellQuote(out)), 0) << options;
    return ReadFileBytes(out);
  };
  auto magick = [&](const std::string& options, const std::string& name) {
    return ToolMade(dir, photo, "convert IN " + options + " tiff:OUT", name);
  };
  const std::string alpha = "\\( +clone -fx 'i/w' \\) -compose copy-opacity -composite ";
  // Only the tiled file and the turned file read with default parameters must be declined. The
  // same turned file streams once TiffEnableAdjustOrientation is set false. TiffImageIndex = 1
  // picks the negated second page.
  const std::vector<TReadCase> cases = {
      {"ours, RGB", ftTiff, ours(photo, [](TImageParams&) {}), true, {}},
      {"ours, page", ftTiff, ours(page, [](TImageParams&) {}), true, {}},
      {"ours, page G3 2-D", ftTiff, ours(page, [](TImageParams& p) { p.TiffCompression = tcG3Fax2d; }), true, {}},
      {"ours, page G4", ftTiff, ours(page, [](TImageParams& p) { p.TiffCompression = tcG4Fax; }), true, {}},
      {"ours, page modified Huffman", ftTiff, ours(page, [](TImageParams& p) { p.TiffCompression = tcCcitt1d; }), true, {}},
      {"ours, two-colour page", ftTiff, Saved(ftTiff, [&] {
         // Two colours chosen by (x + y) % 3: (0,0) gives 0 and takes {250,240,10}, while (1,0)
         // and (2,0) take {20,40,200}. The result is saved at 1 bit and 1 sample.
         TBitmap two = photo;
         for (std::int32_t y = 0; y < two.Height(); ++y)
           for (std::int32_t x = 0; x < two.Width(); ++x)
             two.SetPixel(x, y, (x + y) % 3 ? TBgrTriple{20, 40, 200} : TBgrTriple{250, 240, 10});
         return two;
       }(), [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; }), true, {}},
      {"ours, RGB LZW", ftTiff, ours(photo, [](TImageParams& p) { p.TiffCompression = tcLzw; }), true, {}},
      {"ours, CMYK", ftTiff, ours(photo, [](TImageParams& p) { p.SamplesPerPixel = 4; p.TiffPhotometric = tpCmyk; }), true, {}},
      {"ours, CIELAB", ftTiff, ours(photo, [](TImageParams& p) { p.TiffPhotometric = tpCieLab; }), true, {}},
      {"tiffcp, strips of 5 rows", ftTiff, tiffcp(photo, "-c none -r 5", "r5"), true, {}},
      {"tiffcp, page in strips of 4 rows", ftTiff, tiffcp(page, "-c none -r 4", "p4"), true, {}},
      {"tiffcp, big-endian strips of 3 rows", ftTiff, tiffcp(photo, "-B -c none -r 3", "be"), true, {}},
      {"tiffcp, LSB-first page", ftTiff, tiffcp(page, "-f lsb2msb -c none -r 6", "lsb"), true, {}},
      {"tiffcp, LSB-first G3 page", ftTiff, tiffcp(page, "-f lsb2msb -c g3:2d -r 6", "lsbg3"), true, {}},
      {"tiffcp, G4 page in strips", ftTiff, tiffcp(page, "-c g4 -r 5", "g4s"), true, {}},
      {"tiffcp, separate planes", ftTiff, tiffcp(photo, "-p separate -c none -r 4", "planes"), true, {}},
      {"tiffcp, LZW with predictor", ftTiff, tiffcp(photo, "-c lzw:2 -r 6", "lzw2"), true, {}},
      {"tiffcp, Deflate", ftTiff, tiffcp(photo, "-c zip -r 6", "zip"), true, {}},
      {"tiffcp, PackBits", ftTiff, tiffcp(photo, "-c packbits -r 6", "pb"), true, {}},
      {"tiffcp, JPEG YCbCr", ftTiff, tiffcp(photo, "-c jpeg:r -r 16", "jpeg"), true, {}},
      {"tiffcp, tiles", ftTiff, tiffcp(photo, "-c none -t -w 16 -l 16", "tiles"), false, {}},
      {"gray 8", ftTiff, magick("-colorspace Gray -depth 8 -compress none", "g8"), true, {}},
      {"gray 16 min-is-white", ftTiff, magick("-colorspace Gray -depth 16 -define quantum:polarity=min-is-white", "g16"), true, {}},
      {"RGB 16", ftTiff, magick("-depth 16 -compress none", "rgb16"), true, {}},
      {"palette", ftTiff, magick("-colors 12 -type Palette -compress none", "pal"), true, {}},
      {"RGBA", ftTiff, magick(alpha + "-depth 8 -compress none", "rgba"), true, {}},
      {"two pages, the second asked", ftTiff, ToolMade(dir, photo, "convert IN \\( +clone -negate \\) -compress none tiff:OUT", "two"),
       true, [](TImageParams& p) { p.TiffImageIndex = 1; }},
      {"turned, turning asked", ftTiff, magick("-compress none -orient RightTop", "turned"), false, {}},
      {"turned, turning not asked", ftTiff, magick("-compress none -orient RightTop", "turned2"), true,
       [](TImageParams& p) { p.TiffEnableAdjustOrientation = false; }},
  };
  CheckTable(cases);
}

TEST_F(CodecRowsRead, UncompressedTiffBandsAreTheFilesOwnBytes) {
  PICTAVO_REQUIRE_TOOL("tiffcp");
  TempDir dir;
  TImageParams params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  const std::string in = dir.File("in.tif"), out = dir.File("out.tif");
  WriteFileBytes(in, SaveThrough(ftTiff, PatternBitmap(37, 23, 5), params).Bytes);
  // Rewrites the same image, still uncompressed, in strips of 5 rows.
  ASSERT_EQ(test::Run("tiffcp -c none -r 5 " + ShellQuote(in) + " " + ShellQuote(out)), 0);
  for (const std::string& path : {in, out}) {
    TBothReads r;
    // Band 0 takes the source's preferred height.
    ReadBothWays(r, ftTiff, ReadFileBytes(path), 0);
    ASSERT_TRUE(r.Streamed);
    // The source reports R,G,B order for both files.
    EXPECT_TRUE(r.Layout.RgbOrder);
    // ReadBothWays counts bands whose first row lies inside the input. Our file comes as one band,
    // and the 5-row strips as five, since 23 rows split into 5, 5, 5, 5 and 3.
    const std::int32_t bands = path == in ? 1 : 5;
    EXPECT_EQ(r.BandsInPlace, bands) << path;
  }
}

// A bottom-up writer asks for the last rows first; uncompressed strips allow that.
TEST_F(CodecRowsRead, UncompressedTiffRowsComeInAnyOrder) {
  PICTAVO_REQUIRE_TOOL("tiffcp");
  TempDir dir;
  TImageParams params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  const TBitmap photo = PatternBitmap(37, 23, 5);
  const std::string in = dir.File("in.tif");
  WriteFileBytes(in, SaveThrough(ftTiff, photo, params).Bytes);
  // The first three give uncompressed files with strips of 5 rows, of 1 row, and tiffcp's default
  // strips. The fourth is an LZW file that must refuse random access.
  for (const std::string options : {"-c none -r 5", "-c none -r 1", "-c none", "-c lzw -r 5"}) {
    SCOPED_TRACE(options);
    const std::string out = dir.File("out.tif");
    ASSERT_EQ(test::Run("tiffcp " + options + " " + ShellQuote(in) + " " + ShellQuote(out)), 0);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(out);
    // Opened directly instead of through ReadBothWays, so that rows can be asked for bottom-up.
    TByteSpanStream stream(bytes.data(), std::int64_t(bytes.size()));
    TImageParams rowParams;
    TLocalProgress progress;
    const auto rows = FormatCodec(ftTiff).OpenRows(stream, rowParams, progress.Link, {});
    ASSERT_TRUE(rows);
    // Random access must be offered exactly for the uncompressed files; the LZW file ends here.
    ASSERT_EQ(rows->RandomAccess(), options.find("none") != std::string::npos);
    if (!rows->RandomAccess()) continue;
    // Walks up in bands of 3: for 23 rows, bands of 3 start at 20, 17, 14, 11, 8, 5 and 2, and a
    // last band of 2 rows starts at 0.
    for (std::int32_t bottom = photo.Height(); bottom > 0; bottom -= 3) {
      const std::int32_t count = std::min(3, bottom);
      const TRowBand band = rows->Rows(bottom - count, count);
      for (std::int32_t i = 0; i < count; ++i) {
        // Copies Width * 3 bytes and swaps them to B,G,R. This relies on the R,G,B order the
        // previous test asserts for uncompressed files of ours.
        std::vector<std::uint8_t> row(band.Row(i), band.Row(i) + photo.Width() * 3);
        SwapRedBlue(row.data(), row.data(), std::size_t(photo.Width()));
        EXPECT_TRUE(std::equal(row.begin(), row.end(), photo.RowStart(bottom - count + i))) << "row " << bottom - count + i;
      }
    }
    // Asking for rows out of order must not abort the link.
    EXPECT_FALSE(progress.Aborted) << progress.Reason;
  }
}

TEST_F(CodecRowsRead, DamagedTiffFailsWithTheWholeReadersReason) {
  TImageParams params;
  params.BitsPerSample = 1;
  params.SamplesPerPixel = 1;
  params.TiffCompression = tcG4Fax;
  // A 1-bit G4 page is the base for the garbled case, and its first five bytes are the last case.
  const std::vector<std::uint8_t> g4 = SaveThrough(ftTiff, PageBitmap(45, 17), params).Bytes;
  std::vector<std::uint8_t> garbled = g4;
  // The coded rows start right after the 8-byte header; runs of zero bits are no code.
  for (std::size_t i = 12; i < 40; ++i) garbled[i] = 0x00;
  TTiffBuilder shortStrip;
  shortStrip.Strip(8, 4, 8, 3, 2, std::vector<std::uint8_t>(50, 7));
  TTiffBuilder missingStrips;
  missingStrips.Strip(8, 4, 8, 1, 1, std::vector<std::uint8_t>(8, 7)).Long(278, {2});
  // A strip past the end after one read in place: reading stops there for good.
  TTiffBuilder lostStrip;
  lostStrip.Strip(8, 4, 8, 3, 2, std::vector<std::uint8_t>(48, 7)).Long(278, {2});
  lostStrip.Long(273, {lostStrip.Data(std::vector<std::uint8_t>(48, 9)), 100000}).Long(279, {48, 48});
  // There are five inputs: the garbled codes, the three built files, and the G4 file cut to five
  // bytes, shorter than the 8-byte header.
  const std::vector<std::vector<std::uint8_t>> damaged = {garbled, shortStrip.Bytes(), missingStrips.Bytes(),
                                                          lostStrip.Bytes(),
                                                          std::vector<std::uint8_t>(g4.begin(), g4.begin() + 5)};
  ExpectDamageReported(ftTiff, damaged);
}

TEST_F(CodecRowsRead, DamagedPngFailsWithTheWholeReadersReason) {
  // An RGB PNG of 64 by 48, saved by ours, is cut or corrupted four ways.
  const std::vector<std::uint8_t> good = Saved(ftPng, PatternBitmap(64, 48, 3), [](TImageParams& p) { p.SamplesPerPixel = 3; });
  std::vector<std::uint8_t> badCrc = good;
  // XOR with 0x55 changes the middle byte, so the chunk holding it no longer matches its stored
  // CRC.
  badCrc[good.size() / 2] ^= 0x55;
  const std::vector<std::vector<std::uint8_t>> damaged = {
      std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
      std::vector<std::uint8_t>(good.begin(), good.end() - 6),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
      badCrc,
  };
  ExpectDamageReported(ftPng, damaged);
}

}  // namespace
}  // namespace pictavo::test
