// Anymaps netpbm and ImageMagick write decode here as they decode them, and files we write
// decode there as they do here.
#include <gtest/gtest.h>

#include "formats/pnm.h"
#include "pcx_tga_pnm_helpers.h"

namespace pictavo {
namespace {

using test::InFolder;
using test::TempDir;

// The third field of each case is the allowed channel difference. Depths 15 and 65535 divide or
// multiply 255 exactly (17 and 257), so they need none. Depths 100 and 1000 do not, and netpbm's
// rounding can differ by one from the truncation used here.
TEST(PnmTools, FilesTheToolsWriteDecodeAsTheToolsDecodeThem) {
  PICTAVO_REQUIRE_TOOL("pnmdepth");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  test::WriteToolSources(dir);
  // Tolerance: netpbm rounds when it rescales; samples are truncated here.
  const std::vector<test::TToolCase> cases = {
      {"pnmtoplainpnm @src.ppm > @f.pnm", "ppmtoppm < @src.ppm > @ref.ppm", 0},
      {"ppmtopgm @src.ppm > @f.pnm", "ppmtoppm < @f.pnm > @ref.ppm", 0},
      {"ppmtopgm @src.ppm | pnmtoplainpnm > @f.pnm", "ppmtoppm < @f.pnm > @ref.ppm", 0},
      {"cp @mono.pbm @f.pnm", "ppmtoppm < @f.pnm > @ref.ppm", 0},
      {"pnmtoplainpnm @mono.pbm > @f.pnm", "ppmtoppm < @f.pnm > @ref.ppm", 0},
      {"pnmdepth 15 @src.ppm > @f.pnm", "pnmdepth 255 @f.pnm > @ref.ppm", 0},
      {"pnmdepth 15 @src.ppm | pnmtoplainpnm > @f.pnm", "pnmdepth 255 @f.pnm > @ref.ppm", 0},
      {"ppmtopgm @src.ppm | pnmdepth 100 > @f.pnm", "pnmdepth 255 @f.pnm | ppmtoppm > @ref.ppm", 1},
      {"pnmdepth 1000 @src.ppm > @f.pnm", "pnmdepth 255 @f.pnm > @ref.ppm", 1},
      {"pnmdepth 65535 @src.ppm > @f.pnm", "pnmdepth 255 @f.pnm > @ref.ppm", 0},
      {"pnmdepth 65535 @src.ppm | pnmtoplainpnm > @f.pnm", "pnmdepth 255 @f.pnm > @ref.ppm", 0},
      {"convert @src.ppm -depth 16 @f.ppm && mv @f.ppm @f.pnm", "convert @f.pnm -depth 8 @ref.ppm", 0},
      {"convert @src.ppm -compress none @f.ppm && mv @f.ppm @f.pnm", "cp @src.ppm @ref.ppm", 0},
  };
  // The @ names refer to files inside dir, where f.pnm is decoded both here and by each reference
  // command.
  test::ExpectToolDecodesMatch(dir, ReadPnmStream, "f.pnm", cases);
}

// Both source bitmaps are written in each bits-by-samples variant, decoded by our reader, and
// decoded by ppmtoppm and convert. The results must match exactly.
TEST(PnmTools, FilesWeWriteDecodeTheSameInTheTools) {
  PICTAVO_REQUIRE_TOOL("ppmtoppm");
  PICTAVO_REQUIRE_TOOL("convert");
  TempDir dir;
  struct Case {
    int bits, samples;
  } variants[] = {{1, 1}, {8, 1}, {8, 3}};
  for (const TBitmap& src : {test::PatternBitmap(37, 23), test::FewColours(37, 23, 2)})
    for (const Case& v : variants) {
      TImageParams params;
      params.BitsPerSample = v.bits;
      params.SamplesPerPixel = v.samples;
      // The second comment has leading and trailing blanks to check that both tools still accept
      // the header.
      params.PxmComments = {"written by a test", " with blanks "};
      test::WriteFileBytes(dir.File("f.pnm"), test::WriteBytes(WritePnmStream, src, params));
      TBitmap ours, ref;
      TImageParams read;
      // ASSERT ends the test if our own decode fails, since there would be nothing to compare.
      ASSERT_TRUE(test::OurDecode(ReadPnmStream, dir.File("f.pnm"), ours, read));
      const std::string what = std::to_string(v.bits) + "x" + std::to_string(v.samples);
      for (const char* decode : {"ppmtoppm < @f.pnm > @ref.ppm", "convert @f.pnm -depth 8 ppm:@ref.ppm"}) {
        ASSERT_TRUE(test::ToolDecode(InFolder(decode, dir), dir.File("ref.ppm"), ref)) << what << ": " << decode;
        // No tolerance is allowed here: the written samples are not rescaled to another maximum,
        // so all three decoders must agree bit for bit.
        EXPECT_EQ(test::MaxChannelDiff(ours, ref), 0) << what << ": " << decode;
      }
    }
}

}  // namespace
}  // namespace pictavo
