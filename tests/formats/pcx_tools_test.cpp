// PCX files outside tools write decode here as those tools decode them, and files we write
// decode there as they do here.
#include <gtest/gtest.h>

#include "formats/pcx.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::InFolder;
using test::TempDir;

TEST(PcxTools, FilesTheToolsWriteDecodeAsTheToolsDecodeThem) {
  PICTAVO_REQUIRE_TOOL("ppmtopcx");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  test::WriteToolSources(dir);
  const std::vector<test::TToolCase> cases = {
      {"ppmtopcx -24bit @src.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx -8bit @few16.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx @few16.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx @few4.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx -packed @few16.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx -packed @few4.ppm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"ppmtopcx @mono.pbm > @f.pcx", "pcxtoppm @f.pcx > @ref.ppm"},
      {"convert @src.ppm @f.pcx", "convert @f.pcx -depth 8 @ref.ppm"},
      {"convert @few16.ppm -type palette @f.pcx", "convert @f.pcx -depth 8 @ref.ppm"},
  };
  test::ExpectToolDecodesMatch(dir, ReadPcxStream, "f.pcx", cases);
}

TEST(PcxTools, FilesWeWriteDecodeTheSameInTheTools) {
  PICTAVO_REQUIRE_TOOL("pcxtoppm");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  const TBitmap src = test::PatternBitmap(37, 23);
  struct Case {
    int bits, samples;
  } depths[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}};
  for (const Case& d : depths)
    for (int compression : {0, 1}) {
      TImageParams params;
      params.BitsPerSample = d.bits;
      params.SamplesPerPixel = d.samples;
      params.PcxCompression = std::uint8_t(compression);
      test::WriteFileBytes(dir.File("f.pcx"), test::WriteBytes(WritePcxStream, src, params));
      TBitmap ours, ref;
      TImageParams read;
      ASSERT_TRUE(test::OurDecode(ReadPcxStream, dir.File("f.pcx"), ours, read));
      const std::string what = std::to_string(d.bits * d.samples) + " bits, compression " + std::to_string(compression);
      // The netpbm reader knows only run-length files; ImageMagick reads 1-bit files through
      // their palette the other way round, which this format's own rule does not do.
      if (compression == 1) {
        ASSERT_TRUE(test::ToolDecode(InFolder("pcxtoppm @f.pcx > @ref.ppm", dir), dir.File("ref.ppm"), ref)) << what;
        EXPECT_EQ(test::MaxChannelDiff(ours, ref), 0) << what << " in pcxtoppm";
      }
      if (d.bits != 1) {
        ASSERT_TRUE(test::ToolDecode(InFolder("convert @f.pcx -depth 8 @ref.ppm", dir), dir.File("ref.ppm"), ref)) << what;
        EXPECT_EQ(test::MaxChannelDiff(ours, ref), 0) << what << " in convert";
      }
    }
}

}  // namespace
}  // namespace pictavo
