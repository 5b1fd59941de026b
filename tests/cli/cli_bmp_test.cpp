// pictavo-cli on bitmap files: the JSON of `info`, `convert` with parameters, and the
// messages and exit status of every kind of failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "formats/bmp.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Result = test::CliResult;

// Builds bitmap inputs with the library's own writer, then runs the program on them; Listing gives
// the test folder's sorted contents.
class CliBmp : public test::CliTest {
 protected:
  // Writes a bitmap file with our writer and the given parameters.
  void MakeBmp(const std::string& name, const TBitmap& picture, TImageParams& params) {
    TMemoryStream stream;
    TLocalProgress progress;
    // Writes into memory first, so an abort is caught before any file exists.
    WriteBmpStream(stream, picture, params, progress.Link);
    ASSERT_FALSE(progress.Aborted) << progress.Reason;
    test::WriteFileBytes(dir_.File(name), stream.Data());
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CliBmp, InfoPrintsTheParametersAsJson) {
  TImageParams params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  params.BmpCompression = 1;
  params.DpiX = params.DpiY = 72;
  // 8 bits of one sample with compression 1, which for 8-bit bitmaps is run-length coding.
  MakeBmp("in.bmp", test::PatternBitmap(37, 23), params);
  const Result r = Cli("info " + Q("in.bmp"));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  // Each field is matched as its JSON text, key and value together.
  for (const char* field : {"\"Width\": 37", "\"Height\": 23", "\"BitsPerSample\": 8", "\"SamplesPerPixel\": 1",
                            "\"BmpVersion\": 1", "\"BmpCompression\": 1", "\"DpiX\": 72", "\"FileType\": 5",
                            "\"Aborted\": false", "\"FormatDescription\": \"Windows Bitmap (BMP) ver.3\""})
    EXPECT_NE(r.Out.find(field), std::string::npos) << field << " in\n" << r.Out;
}

TEST_F(CliBmp, InfoOfAMalformedFileSaysWhy) {
  TImageParams params;
  MakeBmp("in.bmp", test::PatternBitmap(4, 4), params);
  auto bytes = test::ReadFileBytes(dir_.File("in.bmp"));
  // Offset 28 is the bit count of the 40-byte info header, after the 14-byte file header.
  bytes[28] = 2;  // 2 bits a pixel
  test::WriteFileBytes(dir_.File("in.bmp"), bytes);
  const Result r = Cli("info " + Q("in.bmp"));
  EXPECT_EQ(r.Status, 1);
  // Even a failed read prints its JSON, with Aborted true, and the reason goes to standard error.
  EXPECT_NE(r.Out.find("\"Aborted\": true"), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("bitmaps of this depth are not supported"), std::string::npos) << r.Err;
}

TEST_F(CliBmp, ConvertAppliesParametersToTheWrittenFile) {
  TImageParams params;
  MakeBmp("in.bmp", test::PatternBitmap(37, 23), params);
  const struct {
    std::string Params;
    std::size_t BitsAt;
    int Bits, HeaderSize;
    std::uint32_t Compression;
  } cases[] = {
      {"--param BitsPerSample=4 --param BmpCompression=1", 28, 4, 40, 2},
      {"--param BitsPerSample=8 --param SamplesPerPixel=1 --param BmpCompression=1", 28, 8, 40, 1},
      {"--param BmpVersion=2", 24, 24, 12, 0},
      {"--param BmpVersion=3 --param BitsPerSample=1", 28, 1, 64, 0},
  };
  // Header size sits at offset 14: 40 for the usual info header, 12 for the OS/2 1.x header, whose
  // bit count is at 24, and 64 for the larger variant.
  for (const auto& c : cases) {
    const Result r = Cli("convert " + Q("in.bmp") + " " + Q("out.bmp") + " " + c.Params);
    ASSERT_EQ(r.Status, 0) << c.Params << ": " << r.Err;
    const auto out = test::ReadFileBytes(dir_.File("out.bmp"));
    ASSERT_GT(out.size(), 54u);
    EXPECT_EQ(out[14], c.HeaderSize) << c.Params;
    EXPECT_EQ(out[c.BitsAt], c.Bits) << c.Params;
    // The 12-byte header has no compression field, so offset 30 is only checked for the others.
    if (c.HeaderSize != 12) {
      EXPECT_EQ(out[30], c.Compression) << c.Params;
    }
    // The program must also read back what it wrote.
    const Result info = Cli("info " + Q("out.bmp"));
    EXPECT_EQ(info.Status, 0) << info.Err;
  }
}

TEST_F(CliBmp, FailuresGiveOneLineAndStatusOne) {
  TImageParams params;
  MakeBmp("in.bmp", test::PatternBitmap(4, 4), params);
  // Starts "BX" rather than "BM", with zeros after.
  test::WriteFileBytes(dir_.File("bad.bmp"), {'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const struct {
    std::string Args, Expected;
  } cases[] = {
      {"convert " + Q("missing.bmp") + " " + Q("out.bmp"), "missing.bmp"},
      {"convert " + Q("bad.bmp") + " " + Q("out.bmp"), "not a bitmap file"},
      {"convert " + Q("in.bmp") + " " + Q("no/such/folder/out.bmp"), "no/such/folder/out.bmp"},
      {"info " + Q("missing.bmp"), "missing.bmp"},
  };
  for (const auto& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, 1) << c.Args;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << c.Args << ": " << r.Err;
    // One line per failure, however deep the cause.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(r.Err.rfind("pictavo-cli: ", 0), 0u) << r.Err;
  }
  // Neither the unreadable inputs nor the missing folder leaves an out.bmp behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.bmp")));
}

TEST_F(CliBmp, AFailedSaveLeavesTheOldFileAndNoPartialOne) {
  // Too wide for the 16-bit sizes of the OS/2 1.x header, so the writer refuses it.
  TImageParams params;
  // 70000 is above 65535, the largest 16-bit value.
  MakeBmp("wide.bmp", TBitmap(70000, 1), params);
  const std::vector<std::uint8_t> previous = {'o', 'l', 'd'};
  test::WriteFileBytes(dir_.File("out.bmp"), previous);
  const Result r = Cli("convert " + Q("wide.bmp") + " " + Q("out.bmp") + " --param BmpVersion=2");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("65535"), std::string::npos) << r.Err;
  // The previous file is kept byte for byte.
  EXPECT_EQ(test::ReadFileBytes(dir_.File("out.bmp")), previous);
  // No temporary or partial file is left beside it.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"out.bmp", "wide.bmp"}));
}

}  // namespace
}  // namespace pictavo
