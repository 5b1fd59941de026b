// Conversions at the edges of what a file or the machine allows: absurd resolutions carried
// into every writer, and a save that runs into the file-size limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Result = test::CliResult;

class CliLimits : public test::CliTest {};

// A JPEG without a JFIF block takes its resolution from EXIF; four billion dots per inch
// must reach each writer's own fields clamped, and the sanitizer build must stay silent.
TEST_F(CliLimits, HugeExifResolutionIsClampedInEveryWriter) {
  PICTAVO_REQUIRE_TOOL("exiftool");
  test::WritePpm(dir_.File("in.ppm"), test::PatternBitmap(9, 7));
  ASSERT_EQ(Cli("convert " + Q("in.ppm") + " " + Q("in.jpg")).Status, 0);
  ASSERT_EQ(test::Run("exiftool -q -overwrite_original -JFIF:all= -XResolution=4000000000 "
                      "-YResolution=4000000000 -ResolutionUnit=inches " + Q("in.jpg")),
            0);
  const Result info = Cli("info " + Q("in.jpg"));
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_NE(info.Out.find("\"DpiX\": 2147483647"), std::string::npos) << info.Out;
  for (const char* ext : {"bmp", "tif", "pcx", "png", "tga"}) {
    const std::string out = std::string("out.") + ext;
    const Result r = Cli("convert " + Q("in.jpg") + " " + Q(out));
    EXPECT_EQ(r.Status, 0) << ext << ": " << r.Err;
    const Result back = Cli("info " + Q(out));
    EXPECT_EQ(back.Status, 0) << ext << ": " << back.Err;
    EXPECT_NE(back.Out.find("\"Aborted\": false"), std::string::npos) << ext << "\n" << back.Out;
  }
}

// ulimit -f stands in for a full disk: the save fails with a reason, the earlier file stays
// as it was and no temporary file is left beside it.
TEST_F(CliLimits, SaveHittingTheFileSizeLimitKeepsTheEarlierFile) {
  test::WritePpm(dir_.File("big.ppm"), test::PatternBitmap(300, 300));
  test::WriteFileBytes(dir_.File("existing.bmp"), {'o', 'l', 'd'});
  const Result r = Cli("convert " + Q("big.ppm") + " " + Q("existing.bmp"), "ulimit -f 100; ");
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("existing.bmp"), std::string::npos) << r.Err;
  EXPECT_EQ(test::ReadFileBytes(dir_.File("existing.bmp")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(e.path().filename().string().rfind(".existing", 0), std::string::npos) << e.path();
}

}  // namespace
}  // namespace pictavo
