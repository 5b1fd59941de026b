// pictavo-cli --help lists every format's save parameters from the parameters dialog's
// pages, and what it lists is what --param accepts.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(CliParamsHelp, ListsThePagesFieldsAndTheyAreAccepted) {
  std::string out;
  ASSERT_EQ(test::Run(std::string(PICTAVO_CLI) + " --help", &out), 0);
  for (const char* expected : {"  JPEG\n    JpegQuality=0..100\n", "JpegDctMethod: 0 (Integer) | 1 (Fast integer)",
                               "16M (32bit)", "SamplesPerPixel=3 BitsPerSample=5", "PngCompression: 0 (NONE) | 1 |",
                               "TgaCompressed: false (UNCOMPRESSED) | true (RLE)", "GifTranspColor=#RRGGBB"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected;

  // The listed names and values are the ones --param takes.
  test::TempDir dir;
  const std::string sample = std::string(PICTAVO_SOURCE_DIR) + "/samples/sample.bmp";
  EXPECT_EQ(test::Run(std::string(PICTAVO_CLI) + " convert " + test::ShellQuote(sample) + " " +
                      test::ShellQuote(dir.File("out.tga")) +
                      " --param TgaCompressed=false --param SamplesPerPixel=1 --param BitsPerSample=8"
                      " --param TgaBackground=#102030"),
            0);
}

}  // namespace
}  // namespace pictavo
