// Icons written by ImageMagick decode to ImageMagick's own colours and transparency.
#include <gtest/gtest.h>

#include <map>

#include "bmp_fixtures.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::Loaded;

// Takes the last w * h bytes as the samples, which skips the PGM header. This relies on -depth 8
// giving one byte per pixel.
bool ReadPgm(const std::string& path, std::vector<std::uint8_t>& values, std::int32_t w, std::int32_t h) {
  const auto bytes = test::ReadFileBytes(path);
  const std::size_t n = std::size_t(w) * std::size_t(h);
  if (bytes.size() < n) return false;
  values.assign(bytes.end() - std::ptrdiff_t(n), bytes.end());
  return true;
}

class IcoCompat : public ::testing::Test {
 protected:
  // Every test here needs ImageMagick's convert, so the whole fixture is skipped without it.
  void SetUp() override { PICTAVO_REQUIRE_TOOL("convert"); }
  std::string Q(const std::string& name) const { return test::ShellQuote(dir_.File(name)); }

  // Our decoding of the icon against ImageMagick's: colours where ImageMagick's alpha is
  // opaque, our mask against its alpha everywhere. A 1-bit icon's two colours are not
  // applied (set bits are white), so there each reference colour must map to one of ours.
  void Compare(const std::string& make, int bits, const std::string& what, bool twoColourBits = false) {
    // make runs inside the temporary directory so it can write out.ico by a bare name. Its error
    // output is discarded.
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir_.Path()) + " && (" + make + ") 2>/dev/null"), 0) << what;
    const auto file = test::ReadFileBytes(dir_.File("out.ico"));
    ASSERT_GT(file.size(), 40u);
    // Bytes 18 and 19 are the low half of the first directory entry's image offset. Byte 14 of the
    // bitmap header found there is its bit count.
    const std::size_t header = file[18] | (file[19] << 8);
    ASSERT_EQ(file[header + 14], bits) << what << ": ImageMagick wrote another depth";
    Loaded ours;
    test::ReadBytes(file, ftIco, ours);
    ASSERT_FALSE(ours.Aborted) << what << ": " << ours.Reason;
    // The reference colours are written with alpha dropped, and the alpha alone is written as an
    // 8-bit grey map in the same pixel order.
    ASSERT_EQ(test::Run("convert " + Q("out.ico") + " -alpha off -depth 8 " + Q("ref.ppm")), 0);
    ASSERT_EQ(test::Run("convert " + Q("out.ico") + " -alpha extract -depth 8 " + Q("alpha.pgm")), 0);
    TBitmap reference;
    ASSERT_TRUE(test::ReadPpm(dir_.File("ref.ppm"), reference));
    const TBitmap rgb = test::AsRgb(ours.Bitmap);
    ASSERT_EQ(rgb.Width(), reference.Width()) << what;
    ASSERT_EQ(rgb.Height(), reference.Height()) << what;
    std::vector<std::uint8_t> alpha;
    ASSERT_TRUE(ReadPgm(dir_.File("alpha.pgm"), alpha, rgb.Width(), rgb.Height()));
    int mismatches = 0;
    std::map<TColor, TColor> pairs;
    for (std::int32_t y = 0; y < rgb.Height(); ++y)
      for (std::int32_t x = 0; x < rgb.Width(); ++x) {
        const std::uint8_t a = alpha[std::size_t(y) * std::size_t(rgb.Width()) + std::size_t(x)];
        const TBgrTriple c = rgb.GetPixel(x, y), r = reference.GetPixel(x, y);
        // Colours are checked only where the reference is fully opaque. In the two-colour case,
        // the first colour of ours seen for each reference colour is stored, and every later pixel
        // must agree with it.
        const bool colourOk = a != 255 || (twoColourBits ? pairs.emplace(r.ToColor(), c.ToColor()).first->second == c.ToColor()
                                                         : c == r);
        // Only the first three mismatches are reported in detail; the count covers all of them.
        if ((!colourOk || ours.Alpha.GetPixel(x, y) != a) && ++mismatches <= 3)
          ADD_FAILURE() << what << " at " << x << "," << y << " alpha ours " << int(ours.Alpha.GetPixel(x, y))
                        << " reference " << int(a);
      }
    EXPECT_EQ(mismatches, 0) << what;
    if (twoColourBits) {
      // Both reference colours must occur among the opaque pixels.
      EXPECT_EQ(pairs.size(), 2u) << what;
    }
  }
  test::TempDir dir_;
};

TEST_F(IcoCompat, EveryDepthImageMagickWrites) {
  const std::string opaque = "convert -size 37x23 plasma:red-blue -seed 4 ";
  // A gradient whose alpha comes from a white circle on black, so pixels outside the circle are
  // transparent.
  const std::string holed = "convert -size 37x23 gradient:red-blue \\( -size 37x23 xc:black -fill white "
                            "-draw 'circle 18,11 18,2' \\) -alpha off -compose copy-opacity -composite ";
  Compare(opaque + "out.ico", 32, "32-bit opaque");
  Compare(opaque + "-colors 200 -type palette out.ico", 8, "8-bit");
  Compare(opaque + "-colors 16 -type palette out.ico", 4, "4-bit");
  // Two colours taken from a gradient, checked with the pairing rule because the 1-bit colours are
  // not applied.
  Compare("convert -size 37x23 gradient:red-blue -colors 2 out.ico", 1, "1-bit", true);
  Compare(holed + "out.ico", 32, "32-bit with alpha");
  Compare(holed + "-type palette out.ico", 8, "8-bit with AND mask");
  Compare(holed + "-colors 12 -type palette out.ico", 4, "4-bit with AND mask");
}

}  // namespace
}  // namespace pictavo
