/*
 * Checks the effect options of the command line through the operation table. The fixture looks up
 * an option by name and applies it with an argument to a headless view holding a 24x16 pattern. It
 * returns the operation's message, where an empty string means success. Results are compared with
 * calling the effect functions directly on a copy of the image, and filter-file warnings are read
 * from captured stderr. The last test runs the built program on a file and checks that effects
 * chained on one command line apply in the order given.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "processing/effects/convolve.h"
#include "processing/effects/filter_file.h"
#include "processing/effects/morph.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

class EffectOptions : public ::testing::Test {
 protected:
  void SetUp() override { view.Image() = test::PatternBitmap(24, 16); }
  // When the lookup fails, this returns "no such option" instead of using the null pointer, so the
  // caller still gets a non-empty error. EXPECT_NE has already recorded the failure.
  std::string Run(const std::string& option, const std::string& arg) {
    const TOperation* op = FindOperation(option);
    EXPECT_NE(op, nullptr) << option;
    if (!op) return "no such option";
    std::ostringstream out;
    TOperationContext ctx{view, out};
    return op->Apply(ctx, arg);
  }
  THeadlessView view;
};

TEST_F(EffectOptions, ConvolveTakesPresetNamesOrCoefficients) {
  // Both spellings of the filter, the preset name in any case and its nine coefficients with
  // divisor 1, are compared with one expected bitmap. The view is reset between the runs so both
  // start from the same pixels.
  TBitmap expected = view.Image();
  Convolve3x3(expected, FindFilterPreset("High Pass 1")->Filter, WholeImage(expected));
  TBitmap start = view.Image();
  EXPECT_EQ(Run("--convolve", "high pass 1"), "");
  EXPECT_EQ(view.Image(), expected);
  view.Image() = start;
  EXPECT_EQ(Run("--convolve", "0,-1,0,-1,5,-1,0,-1,0/1"), "");
  EXPECT_EQ(view.Image(), expected);
  // Each successful Apply counts one change on the view, so two good runs give 2.
  EXPECT_EQ(view.ChangeCount, 2);
  // The refused forms are an unknown name, too few coefficients, nine coefficients with no divisor
  // part, a non-number coefficient, and an empty divisor after the slash.
  for (const char* bad : {"sharpen", "1,2,3/1", "1,1,1,1,1,1,1,1,1", "1,1,1,1,x,1,1,1,1/9", "1,1,1,1,1,1,1,1,1/"})
    EXPECT_NE(Run("--convolve", bad), "") << bad;
}

TEST_F(EffectOptions, FilterFileWarnsAboutWrongHeadersAndShortFiles) {
  test::TempDir dir;
  SaveFilterFile(dir.File("blur.flt"), FindFilterPreset("Blur")->Filter);
  // A saved preset is cut to 20 bytes to make a short file. Those same bytes with the first byte
  // changed make a file whose header does not match.
  std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.File("blur.flt"));
  bytes.resize(20);
  test::WriteFileBytes(dir.File("short.flt"), bytes);
  bytes[0] = 9;
  test::WriteFileBytes(dir.File("wrong.flt"), bytes);
  struct Case {
    const char* file;
    const char* warning;
  } cases[] = {{"blur.flt", ""}, {"short.flt", "shorter than 43 bytes"}, {"wrong.flt", "header"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // A short file or a file with a wrong header is still applied, since the option returns no
    // error, but it must warn on stderr. The intact file must print nothing at all.
    EXPECT_EQ(Run("--filter-file", dir.File(c.file)), "");
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.warning) EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    else EXPECT_EQ(err, "");
  }
  // A wrong header reads as all zeros, which makes the image black.
  EXPECT_EQ(view.Image(), TBitmap(24, 16));
  // A file that cannot be read is an error returned to the caller, not only a warning.
  EXPECT_NE(Run("--filter-file", dir.File("missing.flt")), "");
}

TEST_F(EffectOptions, MorphWaveLensBumpAndFftParseTheirArguments) {
  TBitmap expected = view.Image();
  MorphFilter(expected, 1, mkMaximum, WholeImage(expected));
  EXPECT_EQ(Run("--morph", "max:1"), "");
  EXPECT_EQ(view.Image(), expected);
  // For these options only parsing is checked: each good argument must return no message. Only the
  // max:1 morph result is compared pixel by pixel with MorphFilter.
  for (auto [option, good] : {std::pair{"--morph", "close:2"}, std::pair{"--wave", "3,5"}, std::pair{"--wave", "3,5,90,reflective"},
                              std::pair{"--lens", "auto"}, std::pair{"--lens", "12,8,10,10:2.5"},
                              std::pair{"--bump-map", "auto:255,128,0:30"}, std::pair{"--bump-map", "1,2,3,4"},
                              std::pair{"--fft-filter", "gray"}, std::pair{"--fft-filter", "color:0,0,5,5"},
                              std::pair{"--fft-filter", ":10,10,20,20"}, std::pair{"--fft-filter", ""}})
    EXPECT_EQ(Run(option, good), "") << option << " " << good;
  // The bad forms include an unknown morph mode, a missing or negative radius, a wave with one
  // value or a mode word out of place, a lens with three numbers, a NaN refraction, a named light
  // colour, a bump-map last value of 101 and too many colon parts.
  for (auto [option, bad] : {std::pair{"--morph", "dilate:1"}, std::pair{"--morph", "max"}, std::pair{"--morph", "max:-1"},
                             std::pair{"--wave", "3"}, std::pair{"--wave", "3,5,reflective,1"}, std::pair{"--lens", "1,2,3"},
                             std::pair{"--lens", "auto:nan"}, std::pair{"--bump-map", "auto:red"},
                             std::pair{"--bump-map", "auto:255,255,255:101"}, std::pair{"--bump-map", "1,2,3,4:1,2,3:4:5"}, std::pair{"--fft-filter", "grey"},
                             std::pair{"--fft-filter", "gray:1,2,3"}})
    EXPECT_NE(Run(option, bad), "") << option << " " << bad;
}

TEST_F(EffectOptions, BumpMapLightColourIsRedGreenBlue) {
  view.Image() = TBitmap(21, 21);
  view.Image().Fill(RgbColor(60, 60, 60));
  // With the last value 0, the centre pixel takes the light colour exactly. The argument is red,
  // green, blue while TBgrTriple stores blue first, so 255,128,0 reads back as {0,128,255}.
  EXPECT_EQ(Run("--bump-map", "auto:255,128,0:0"), "");
  EXPECT_EQ(view.Image().GetPixel(10, 10), (TBgrTriple{0, 128, 255}));
}

TEST_F(EffectOptions, FftFilterKeepsTheImageSizeAndRefusesHugeSquares) {
  // The result keeps the original 24x16 size. An image 9000 pixels wide is refused with a message
  // containing "too large".
  EXPECT_EQ(Run("--fft-filter", "color"), "");
  EXPECT_EQ(view.Image().Width(), 24);
  EXPECT_EQ(view.Image().Height(), 16);
  view.Image() = TBitmap(9000, 1);
  EXPECT_NE(Run("--fft-filter", "gray").find("too large"), std::string::npos);
}

TEST(EffectsCommandLine, RunsEffectsInOrderAndWarnsAboutOddFilterFiles) {
  test::TempDir dir;
  const TBitmap source = test::PatternBitmap(30, 20, 3);
  test::WritePpm(dir.File("in.ppm"), source);
  std::vector<std::uint8_t> shortFile = FormatFilterFile(FindFilterPreset("Blur")->Filter);
  shortFile.resize(30);
  test::WriteFileBytes(dir.File("short.flt"), shortFile);
  // PICTAVO_CLI names the built program. stderr goes to a file so that the short-file warning can
  // be read back afterwards.
  const std::string cli = std::string(PICTAVO_CLI) + " convert " + test::ShellQuote(dir.File("in.ppm")) + " " +
                          test::ShellQuote(dir.File("out.ppm"));
  std::string output;
  ASSERT_EQ(test::Run(cli + " --convolve blur --morph min:1 2>" + test::ShellQuote(dir.File("err.txt")), &output), 0);
  TBitmap expected = source, got;
  // The expected image applies blur, then min:1, in the order the options appear on the command
  // line.
  Convolve3x3(expected, FindFilterPreset("Blur")->Filter, WholeImage(expected));
  MorphFilter(expected, 1, mkMinimum, WholeImage(expected));
  ASSERT_TRUE(test::ReadPpm(dir.File("out.ppm"), got));
  EXPECT_EQ(got, expected);
  ASSERT_EQ(test::Run(cli + " --filter-file " + test::ShellQuote(dir.File("short.flt")) + " 2>" +
                      test::ShellQuote(dir.File("err.txt"))), 0);
  const std::vector<std::uint8_t> err = test::ReadFileBytes(dir.File("err.txt"));
  EXPECT_NE(std::string(err.begin(), err.end()).find("shorter than 43 bytes"), std::string::npos);
  // A wave argument with one value makes the program exit with a nonzero status.
  EXPECT_NE(test::Run(cli + " --wave 1 2>/dev/null"), 0);
}

}  // namespace
}  // namespace pictavo
