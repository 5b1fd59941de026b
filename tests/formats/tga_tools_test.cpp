// Targa files outside tools write decode here as those tools decode them, and files we
// write decode there as they do here. Neither tool reads 1- or 4-bit Targa files, so those
// depths are checked by our own tests only.
#include <gtest/gtest.h>

#include "formats/tga.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::InFolder;
using test::TempDir;

// ImageMagick keeps a Targa file's rows in stored order and records the orientation
// beside them; -auto-orient applies it.
constexpr const char* kMagickDecode = "convert @f.tga -auto-orient -alpha off -depth 8 @ref.ppm";
constexpr const char* kNetpbmDecode = "tgatoppm @f.tga > @ref.ppm";
// 5-bit channels come out with maximum 31.
constexpr const char* kNetpbmDecode5 = "tgatoppm @f.tga | pnmdepth 255 > @ref.ppm";

TEST(TgaTools, FilesTheToolsWriteDecodeAsTheToolsDecodeThem) {
  PICTAVO_REQUIRE_TOOL("pamtotga");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  test::WriteToolSources(dir);
  // Tolerance: 5-bit channels are times 8 here, times 255/31 in the tools.
  const std::vector<test::TToolCase> cases = {
      {"pamtotga -rgb @src.ppm > @f.tga", kNetpbmDecode, 0},
      {"pamtotga -rgb -norle @src.ppm > @f.tga", kNetpbmDecode, 0},
      {"pamtotga -cmap @few16.ppm > @f.tga", kNetpbmDecode, 0},
      {"pamtotga -cmap -norle @few16.ppm > @f.tga", kNetpbmDecode, 0},
      {"pamtotga -cmap16 @few16.ppm > @f.tga", kNetpbmDecode5, 7},
      {"ppmtopgm @src.ppm | pamtotga > @f.tga", kNetpbmDecode, 0},
      {"pamtotga -mono @mono.pbm > @f.tga", kNetpbmDecode, 0},
      {"convert @src.ppm -compress RLE @f.tga", kMagickDecode, 0},
      {"convert @src.ppm -compress None @f.tga", kMagickDecode, 0},
      {"convert @src.ppm -orient TopLeft @f.tga", kMagickDecode, 0},
      {"convert @few16.ppm -type palette @f.tga", kMagickDecode, 0},
      {"convert @src.ppm -type grayscale @f.tga", kMagickDecode, 0},
      {"convert @src.ppm -alpha set @f.tga", kMagickDecode, 0},
      {"convert @src.ppm -depth 5 @f.tga", kNetpbmDecode5, 7},
  };
  test::ExpectToolDecodesMatch(dir, ReadTgaStream, "f.tga", cases);
}

TEST(TgaTools, FilesWeWriteDecodeTheSameInTheTools) {
  PICTAVO_REQUIRE_TOOL("tgatoppm");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  const TBitmap src = test::PatternBitmap(37, 23);
  struct Case {
    int samples;
    bool gray;
  } depths[] = {{1, false}, {1, true}, {3, false}};
  for (const Case& d : depths)
    for (bool compressed : {false, true}) {
      TImageParams params;
      params.BitsPerSample = 8;
      params.SamplesPerPixel = d.samples;
      params.TgaGrayLevel = d.gray;
      params.TgaCompressed = compressed;
      test::WriteFileBytes(dir.File("f.tga"), test::WriteBytes(WriteTgaStream, src, params));
      TBitmap ours, ref;
      TImageParams read;
      ASSERT_TRUE(test::OurDecode(ReadTgaStream, dir.File("f.tga"), ours, read));
      const std::string what = std::to_string(8 * d.samples) + (d.gray ? " gray" : "") + (compressed ? " RLE" : "");
      for (const char* decode : {kNetpbmDecode, kMagickDecode}) {
        ASSERT_TRUE(test::ToolDecode(InFolder(decode, dir), dir.File("ref.ppm"), ref)) << what << ": " << decode;
        EXPECT_EQ(test::MaxChannelDiff(ours, ref), 0) << what << ": " << decode;
      }
    }
}

}  // namespace
}  // namespace pictavo
