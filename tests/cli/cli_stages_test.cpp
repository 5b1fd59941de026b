// pictavo-cli convert streaming --resample and --convolve from reader to writer: the same
// files as a load, the operation and a save in this process, at any thread count.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "cli/whole_raster.h"
#include "formats/install.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// The constructor installs the codecs that WholeRasterResult's in-process load and save need.
class CliStages : public test::CliTest {
 protected:
  CliStages() { InstallFormatCodecs(); }
};

TEST_F(CliStages, WriteTheWholeRasterBytes) {
  struct Case {
    std::int32_t w, h;
    const char *option, *arg;
  };
  // Sizes include single rows, single columns and a lone pixel, the resamples both shrink and
  // grow, and one kernel has a negative divisor.
  const Case cases[] = {
      {1, 1, "--resample", "3x2:lanczos3"},     {1, 40, "--resample", "5x-1:bell"},
      {40, 1, "--resample", "7x3:mitchell"},    {301, 97, "--resample", "75x24:lanczos3"},
      {97, 61, "--resample", "150x131:bspline"}, {97, 161, "--resample", "97x80:none"},
      {61, 203, "--resample", "33x100:triangle"}, {1, 1, "--convolve", "blur"},
      {301, 97, "--convolve", "1,1,1,1,1,1,1,1,1/9"}, {37, 130, "--convolve", "3,0,-7,1,5,2,0,-4,9/-3"},
  };
  // in.ppm is rewritten for each case, so the reference always comes from the current input.
  for (const Case& c : cases) {
    test::WritePpm(dir_.File("in.ppm"), test::PatternBitmap(c.w, c.h, 5));
    // The reference is made once per case in this process, and every thread count must match it
    // byte for byte.
    const std::vector<std::uint8_t> want = test::WholeRasterResult(dir_, "in.ppm", c.option, c.arg, "want.ppm");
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
