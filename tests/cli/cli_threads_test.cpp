// The thread count option: accepted before the command and among convert's options, the
// same bytes at any count, and a clear error for a bad count.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

class CliThreads : public test::CliTest {};

TEST_F(CliThreads, AnyPlacementGivesTheSameFile) {
  test::WritePpm(dir_.File("in.ppm"), test::PatternBitmap(97, 61));
  const std::string ops = " --antialias --rotate 30 --convolve blur --resample 40x-1:lanczos3";
  // The run without any --threads gives the file that every placement must reproduce.
  ASSERT_EQ(Cli("convert " + Q("in.ppm") + " " + Q("default.ppm") + ops).Status, 0);
  const char* placements[] = {"--threads 1 convert IN OUT" , "--threads 7 convert IN OUT",
                              "convert IN OUT --threads 3", "--threads 2 convert IN OUT --param JpegQuality=90 --threads 1"};
  for (std::string line : placements) {
    line.replace(line.find("IN"), 2, Q("in.ppm"));
    line.replace(line.find("OUT"), 3, Q("out.ppm"));
    const test::CliResult r = Cli(line + ops);
    ASSERT_EQ(r.Status, 0) << line << ": " << r.Err;
    EXPECT_EQ(test::ReadFileBytes(dir_.File("out.ppm")), test::ReadFileBytes(dir_.File("default.ppm"))) << line;
  }
  // The help text must document the option.
  EXPECT_NE(Cli("--help").Out.find("--threads N"), std::string::npos);
}

TEST_F(CliThreads, BadCountsAreRefusedBeforeAnythingRuns) {
  test::WritePpm(dir_.File("in.ppm"), test::PatternBitmap(5, 5));
  // Zero, negative, non-numeric, trailing junk, too large, and a bare --threads, whose next word
  // here is convert.
  for (const std::string bad : {"--threads 0", "--threads -2", "--threads many", "--threads 3x", "--threads 100000",
                                "--threads"}) {
    const test::CliResult r = Cli(bad + " convert " + Q("in.ppm") + " " + Q("out.ppm"));
    // Status 2 marks a refused command line, apart from the status 1 of a failed conversion.
    EXPECT_EQ(r.Status, 2) << bad;
    EXPECT_NE(r.Err.find("--threads needs"), std::string::npos) << bad << ": " << r.Err;
  }
  // None of the refused runs wrote the output.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.ppm")));
  // A bare --threads at the end of convert's options is refused too.
  EXPECT_EQ(Cli("convert " + Q("in.ppm") + " " + Q("out.ppm") + " --threads").Status, 2);
}

}  // namespace
}  // namespace pictavo
