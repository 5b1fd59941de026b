// Batch conversion through the real program: many files at a time against the one-file
// form, failures that do not stop the rest, output names, standard input and output, and
// the refusals that come before any work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using Result = test::CliResult;

// Helpers shared by the batch tests: fixtures in eight formats, sorted listings of a folder, and
// line counts of a stream.
class CliBatch : public test::CliTest {
 protected:
  // A picture in each of several formats, written by our own writers through the program.
  std::vector<std::string> MakeFixtures() {
    // A 23 by 17 anymap is the seed; every other fixture is converted from it, so all eight hold
    // one picture.
    test::WritePpm(dir_.File("seed.ppm"), test::PatternBitmap(23, 17, 7));
    std::vector<std::string> fixtures;
    for (const char* ext : {"bmp", "png", "jpg", "tif", "pcx", "tga", "gif", "ppm"}) {
      const std::string name = std::string("seed.") + ext;
      if (name != "seed.ppm") {
        const Result r = Cli("convert " + Q("seed.ppm") + " " + Q(name));
        EXPECT_EQ(r.Status, 0) << name << ": " << r.Err;
      }
      fixtures.push_back(name);
    }
    return fixtures;
  }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    // Names only, sorted so that comparisons do not depend on directory order.
    for (const auto& e : fs::directory_iterator(dir_.File(folder))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Counts newline characters, so a final line without one is not counted.
  static std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }
};

TEST_F(CliBatch, MixedFormatsMatchTheOneFileFormAndFailuresDoNotStopTheRest) {
  const std::vector<std::string> fixtures = MakeFixtures();
  fs::create_directory(dir_.File("in"));
  std::vector<std::string> inputs;
  // Forty copies cycling through the eight fixtures: f8 is 8 % 8 = 0, the bitmap, and f17 is 17 %
  // 8 = 1, the PNG.
  for (int i = 0; i < 40; ++i) {
    const std::string& fixture = fixtures[i % fixtures.size()];
    const std::string name = "in/f" + std::to_string(i) + fs::path(fixture).extension().string();
    fs::copy_file(dir_.File(fixture), dir_.File(name));
    inputs.push_back(name);
  }
  // One cut short, one with a PNG header whose image has no width.
  auto bmp = test::ReadFileBytes(dir_.File("in/f8.bmp"));
  bmp.resize(bmp.size() / 2);
  test::WriteFileBytes(dir_.File("in/f8.bmp"), bmp);
  auto png = test::ReadFileBytes(dir_.File("in/f17.png"));
  // Bytes 16 to 19 of a PNG are the IHDR width, so zeroing them declares a width of zero.
  std::fill(png.begin() + 16, png.begin() + 20, 0);
  test::WriteFileBytes(dir_.File("in/f17.png"), png);

  // Two workers, one output folder, every output as PNG.
  std::string args = "convert -j 2 --out-dir " + Q("out") + " --to png";
  for (const std::string& in : inputs) args += " " + Q(in);
  const Result r = Cli(args);
  // Status 1 means the run went through every file but some failed.
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("pictavo-cli: " + dir_.File("in/f8.bmp") + ": "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("pictavo-cli: " + dir_.File("in/f17.png") + ": "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("38 converted, 2 failed"), std::string::npos) << r.Err;
  // Not a terminal: the two failures and the summary, no progress bar.
  EXPECT_EQ(Lines(r.Err), 3u) << r.Err;
  // A carriage return or ESC would come from redrawing a progress bar in place.
  EXPECT_EQ(r.Err.find_first_of("\r\x1b"), std::string::npos) << r.Err;
  // 40 inputs less the 2 failures.
  EXPECT_EQ(FilesIn("out").size(), 38u);

  // Each batch output must match, byte for byte, the same input converted on its own.
  for (const std::string& in : inputs) {
    const std::string stem = fs::path(in).stem();
    if (stem == "f8" || stem == "f17") {
      EXPECT_FALSE(fs::exists(dir_.File("out/" + stem + ".png")));
      continue;
    }
    // single.png is overwritten each round, so it always holds this input's result.
    const Result single = Cli("convert " + Q(in) + " " + Q("single.png"));
    ASSERT_EQ(single.Status, 0) << in << ": " << single.Err;
    EXPECT_EQ(test::ReadFileBytes(dir_.File("out/" + stem + ".png")), test::ReadFileBytes(dir_.File("single.png")))
        << in;
  }
}

TEST_F(CliBatch, PatternNamesEachOutput) {
  test::WritePpm(dir_.File("a.ppm"), test::PatternBitmap(8, 6, 1));
  test::WritePpm(dir_.File("b.ppm"), test::PatternBitmap(8, 6, 2));
  test::WritePpm(dir_.File("c.ppm"), test::PatternBitmap(8, 6, 3));
  const std::string inputs = " " + Q("a.ppm") + " " + Q("b.ppm") + " " + Q("c.ppm");
  // -q silences the summary, so standard error stays empty; {index} counts inputs from 1 in
  // command-line order.
  const Result r = Cli("convert --out-dir " + Q("out") + " --out '{name}-{index}.jpg' -q" + inputs);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"a-1.jpg", "b-2.jpg", "c-3.jpg"}));
  const auto jpeg = test::ReadFileBytes(dir_.File("out/b-2.jpg"));
  ASSERT_GT(jpeg.size(), 2u);
  // FF D8 is the JPEG start-of-image marker, so the .jpg in the name chose the writer.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  // c.ppm is the third input, so {index:3} gives p003, and --to bmp fills {ext}.
  const Result padded = Cli("convert --out " + Q("p{index:3}.{ext}") + " --to bmp" + inputs);
  EXPECT_EQ(padded.Status, 0) << padded.Err;
  EXPECT_TRUE(fs::exists(dir_.File("p003.bmp")));

  // {page} follows the page the read parameters ask of a multi-page format; other inputs
  // have one page. The TIFF has no second image, so only the anymap converts.
  ASSERT_EQ(Cli("convert " + Q("a.ppm") + " " + Q("a.tif")).Status, 0);
  const Result paged = Cli("convert --out " + Q("{name}-p{page}.png") + " --read-param TiffImageIndex=1 " +
                           Q("a.tif") + " " + Q("b.ppm"));
  // Status 1: one input failed, the other still converted.
  EXPECT_EQ(paged.Status, 1);
  EXPECT_NE(paged.Err.find("a.tif: image 1 is beyond"), std::string::npos) << paged.Err;
  EXPECT_TRUE(fs::exists(dir_.File("b-p1.png")));
  // a.tif would have been a-p2.png, its page being one more than the asked image index.
  EXPECT_FALSE(fs::exists(dir_.File("a-p2.png")));
}

// The program runs in a shell with both ends piped, as a script would use it.
TEST_F(CliBatch, StandardInputToStandardOutputKeepsEveryByte) {
  test::WritePpm(dir_.File("seed.ppm"), test::PatternBitmap(31, 9, 5));
  ASSERT_EQ(Cli("convert " + Q("seed.ppm") + " " + Q("in.bmp")).Status, 0);
  // The one-file conversion is the reference for the piped bytes.
  ASSERT_EQ(Cli("convert " + Q("in.bmp") + " " + Q("direct.bmp")).Status, 0);
  // With both ends "-" there is no extension to go by, so --to names the format.
  const Result piped = Cli("convert - - --to bmp < " + Q("in.bmp") + " > " + Q("piped.bmp"));
  ASSERT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_TRUE(piped.Err.empty()) << piped.Err;
  EXPECT_EQ(test::ReadFileBytes(dir_.File("piped.bmp")), test::ReadFileBytes(dir_.File("direct.bmp")));

  // Standard input in a batch is named "stdin"; a failed read writes nothing to stdout.
  const Result batch = Cli("convert - --out-dir " + Q("out") + " --to png -q < " + Q("in.bmp"));
  EXPECT_EQ(batch.Status, 0) << batch.Err;
  EXPECT_EQ(FilesIn("out"), std::vector<std::string>{"stdin.png"});
  test::WriteFileBytes(dir_.File("nothing"), {});
  // The shell creates empty.png before the program runs; it must stay empty.
  const Result bad = Cli("convert - - --to png < " + Q("nothing") + " > " + Q("empty.png"));
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("standard input"), std::string::npos) << bad.Err;
  EXPECT_TRUE(test::ReadFileBytes(dir_.File("empty.png")).empty());
}

TEST_F(CliBatch, RefusesBeforeAnyWork) {
  test::WritePpm(dir_.File("a.ppm"), test::PatternBitmap(4, 4));
  test::WritePpm(dir_.File("b.ppm"), test::PatternBitmap(4, 4));
  // a1.ppm exists so that {name}1.ppm, for input a.ppm, lands on another input.
  test::WritePpm(dir_.File("a1.ppm"), test::PatternBitmap(4, 4));
  fs::create_directory(dir_.File("sub"));
  // sub/a.ppm shares a.ppm's stem, so both map to out/a.png.
  fs::copy_file(dir_.File("a.ppm"), dir_.File("sub/a.ppm"));
  const struct {
    std::string Args;
    std::vector<std::string> Expected;
  } cases[] = {
      {Q("a.ppm") + " " + Q("sub/a.ppm") + " --out-dir " + Q("out") + " --to png",
       {dir_.File("a.ppm"), dir_.File("sub/a.ppm"), "both be written to"}},
      {Q("a.ppm") + " " + Q("b.ppm") + " --out " + Q("same.png"), {"a.ppm", "b.ppm", "same.png"}},
      {Q("a.ppm") + " " + Q("b.ppm") + " --out - --to png", {"standard output"}},
      {Q("a.ppm") + " " + Q("a1.ppm") + " --out " + Q("{name}1.ppm"), {"is also the input " + dir_.File("a1.ppm")}},
      {Q("a.ppm") + " --out-dir " + Q("out"), {"{ext} needs --to"}},
      {Q("a.ppm") + " --out " + Q("{size}.png"), {"unknown placeholder {size}"}},
      {Q("a.ppm") + " --out-dir " + Q("out") + " --to xyz", {"no writer for \".xyz\""}},
      {Q("a.ppm") + " --out-dir " + Q("out") + " --to png --param NoSuchField=1", {"NoSuchField"}},
      {Q("a.ppm") + " --out-dir " + Q("out") + " --to png -j 0", {"-j needs a number"}},
      {Q("a.ppm") + " " + Q("b.ppm") + " " + Q("c.png"), {"--out-dir"}},
      {Q("a.ppm") + " - ", {"needs --to"}},
  };
  for (const auto& c : cases) {
    const Result r = Cli("convert " + c.Args);
    // Status 2 marks refusals made before any file is read or written, with nothing on standard
    // output.
    EXPECT_EQ(r.Status, 2) << c.Args << ": " << r.Err;
    for (const std::string& e : c.Expected) EXPECT_NE(r.Err.find(e), std::string::npos) << c.Args << ": " << r.Err;
    EXPECT_TRUE(r.Out.empty()) << c.Args;
  }
  // No case may create the output folder or file.
  EXPECT_FALSE(fs::exists(dir_.File("out")));
  EXPECT_FALSE(fs::exists(dir_.File("same.png")));
}

}  // namespace
}  // namespace pictavo
