// pictavo-cli convert on files it streams from reader to writer: the same files as a
// load, the operations and a save in this process, for one file and for a batch, and
// failures named and reported as the whole-raster way reports them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli_runner.h"
#include "cli/whole_raster.h"
#include "formats/install.h"
#include "imageio/image_io.h"
#include "imageio/view_link.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

class CliStreamed : public test::CliTest {
 protected:
  CliStreamed() { InstallFormatCodecs(); }

  void Save(const TBitmap& picture, const std::string& name) {
    TImageIO io;
    TBitmap copy = picture;
    io.SetTargetBitmap(&copy);
    io.SaveToFile(dir_.File(name));
    ASSERT_FALSE(io.Aborted) << io.AbortReason;
  }
  std::vector<std::uint8_t> NegativeOf(const std::string& in, const std::string& out) {
    return test::WholeRasterResult(dir_, in, "--negative", "", out);
  }
};

TEST_F(CliStreamed, OneFileAndABatchWriteTheWholeRasterBytes) {
  Save(test::PatternBitmap(301, 97, 3), "a.bmp");
  Save(test::PatternBitmap(97, 61, 4), "b.ppm");
  ASSERT_EQ(Cli("convert " + Q("a.bmp") + " " + Q("one.ppm") + " --negative").Status, 0);
  EXPECT_EQ(test::ReadFileBytes(dir_.File("one.ppm")), NegativeOf("a.bmp", "ref-a.ppm"));

  std::filesystem::create_directory(dir_.File("out"));
  const test::CliResult batch =
      Cli("convert -q --out-dir " + Q("out") + " --to bmp --negative " + Q("a.bmp") + " " + Q("b.ppm"));
  ASSERT_EQ(batch.Status, 0) << batch.Err;
  EXPECT_EQ(test::ReadFileBytes(dir_.File("out/a.bmp")), NegativeOf("a.bmp", "ref-a.bmp"));
  EXPECT_EQ(test::ReadFileBytes(dir_.File("out/b.bmp")), NegativeOf("b.ppm", "ref-b.bmp"));
}

// The output replaces the input it is still reading from (mapped, or read through a
// buffer when small): the rows come from the file as it was.
TEST_F(CliStreamed, ConvertsAFileOntoItself) {
  for (const auto& [w, h] : {std::pair{301, 97}, std::pair{9, 7}}) {
    Save(test::PatternBitmap(w, h, 7), "self.bmp");
    const std::vector<std::uint8_t> expected = NegativeOf("self.bmp", "ref.bmp");
    ASSERT_EQ(Cli("convert " + Q("self.bmp") + " " + Q("self.bmp") + " --negative").Status, 0);
    EXPECT_EQ(test::ReadFileBytes(dir_.File("self.bmp")), expected);
  }
}

// Rows missing at the end of a bitmap are found only while the output is being written:
// the input is named with the reader's reason, and the older output stays.
TEST_F(CliStreamed, DamagedInputMidStreamKeepsTheOlderOutput) {
  Save(test::PatternBitmap(301, 97, 5), "a.bmp");
  std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir_.File("a.bmp"));
  bytes.resize(bytes.size() - 7);
  test::WriteFileBytes(dir_.File("short.bmp"), bytes);
  for (const char* out : {"old.ppm", "old.bmp"}) {
    test::WriteFileBytes(dir_.File(out), {'o', 'l', 'd'});
    const test::CliResult r = Cli("convert " + Q("short.bmp") + " " + Q(out) + " --grayscale");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "pictavo-cli: " + dir_.File("short.bmp") + ": the file ends before the last row\n");
    EXPECT_EQ(test::ReadFileBytes(dir_.File(out)), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  }
}

// A parameter in error is reported as before, whatever way the file would have gone.
TEST_F(CliStreamed, BadSaveParameterIsReportedAsBefore) {
  Save(test::PatternBitmap(20, 10, 6), "a.ppm");
  const test::CliResult r = Cli("convert " + Q("a.ppm") + " " + Q("b.ppm") + " --param NoSuchField=1");
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("unknown parameter \"NoSuchField\""), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("b.ppm")));
}

}  // namespace
}  // namespace pictavo
