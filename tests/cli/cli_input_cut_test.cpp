// pictavo-cli convert whose input another program cuts short while it is converting it:
// a one-line reason naming the input, a failing status and the older output kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "formats/install.h"
#include "imageio/image_io.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;

class CliInputCut : public test::CliTest {
 protected:
  CliInputCut() { InstallFormatCodecs(); }

  void Save(const std::string& name) {
    TBitmap picture = test::PatternBitmap(700, 500, 7);
    TImageIO io;
    io.SetTargetBitmap(&picture);
    io.SaveToFile(dir_.File(name));
    ASSERT_FALSE(io.Aborted) << io.AbortReason;
  }
  // Runs the conversion with the input cut to `size` bytes once the output is begun.
  test::CliResult ConvertCut(const std::string& in, const std::string& out, const std::string& ops,
                             std::uintmax_t size) {
    const std::string prefix = "LD_PRELOAD=" + test::ShellQuote(CUT_INPUT_PRELOAD) +
                               " PICTAVO_TEST_CUT_FILE=" + Q(in) + " PICTAVO_TEST_CUT_SIZE=" + std::to_string(size) +
                               // The preloaded library comes before the sanitizer's runtime.
                               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
    return Cli("convert " + Q(in) + " " + Q(out) + " " + ops, prefix);
  }
};

TEST_F(CliInputCut, FailsNamingTheInputAndKeepsTheOlderOutput) {
  const std::vector<std::uint8_t> older = {'o', 'l', 'd'};
  for (const char* in : {"in.ppm", "in.bmp", "in.jpg", "in.tif"}) {
    // Rows read in place by the writer, and by a stage's worker threads.
    for (const char* ops : {"", "--negative --threads 3"}) {
      SCOPED_TRACE(std::string(in) + " " + ops);
      Save(in);
      const std::uintmax_t half = fs::file_size(dir_.File(in)) / 2;
      test::WriteFileBytes(dir_.File("out.ppm"), older);
      const test::CliResult r = ConvertCut(in, "out.ppm", ops, half);
      EXPECT_EQ(fs::file_size(dir_.File(in)), half);  // the cut did happen
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err, "pictavo-cli: " + dir_.File(in) + ": the file changed while it was being read\n");
      EXPECT_EQ(test::ReadFileBytes(dir_.File("out.ppm")), older);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2)
          << "a temporary file was left behind";
      fs::remove(dir_.File(in));
    }
  }
}

}  // namespace
}  // namespace pictavo
