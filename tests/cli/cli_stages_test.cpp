// pictavo-cli convert streaming --resample and --convolve from reader to writer: the same
// files as a load, the operation and a save in this process, at any thread count.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_runner.h"
#include "formats/install.h"
#include "imageio/image_io.h"
#include "imageio/view_link.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

class CliStages : public test::CliTest {
 protected:
  CliStages() { InstallFormatCodecs(); }

  // The whole-raster result of `option arg` on `in`, saved as `out`.
  std::vector<std::uint8_t> WholeRaster(const std::string& in, const std::string& option, const std::string& arg,
                                        const std::string& out) {
    THeadlessView view;
    TImageIO io;
    io.SetAttachedView(&view);
    io.LoadFromFile(dir_.File(in));
    std::ostringstream reports;
    TOperationContext ctx{view, reports};
    EXPECT_EQ(FindOperation(option)->Apply(ctx, arg), "");
    io.SaveToFile(dir_.File(out));
    return test::ReadFileBytes(dir_.File(out));
  }
};

TEST_F(CliStages, WriteTheWholeRasterBytes) {
  struct Case {
    std::int32_t w, h;
    const char *option, *arg;
  };
  const Case cases[] = {
      {1, 1, "--resample", "3x2:lanczos3"},     {1, 40, "--resample", "5x-1:bell"},
      {40, 1, "--resample", "7x3:mitchell"},    {301, 97, "--resample", "75x24:lanczos3"},
      {97, 61, "--resample", "150x131:bspline"}, {97, 161, "--resample", "97x80:none"},
      {61, 203, "--resample", "33x100:triangle"}, {1, 1, "--convolve", "blur"},
      {301, 97, "--convolve", "1,1,1,1,1,1,1,1,1/9"}, {37, 130, "--convolve", "3,0,-7,1,5,2,0,-4,9/-3"},
  };
  for (const Case& c : cases) {
    test::WritePpm(dir_.File("in.ppm"), test::PatternBitmap(c.w, c.h, 5));
    const std::vector<std::uint8_t> want = WholeRaster("in.ppm", c.option, c.arg, "want.ppm");
    for (const char* threads : {"1", "2", "7"}) {
      const test::CliResult run = Cli(std::string("--threads ") + threads + " convert " + Q("in.ppm") + " " +
                                      Q("out.ppm") + " " + c.option + " '" + c.arg + "'");
      ASSERT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(test::ReadFileBytes(dir_.File("out.ppm")), want)
          << c.w << "x" << c.h << " " << c.option << " " << c.arg << " on " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace pictavo
