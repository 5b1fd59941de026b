// pictavo-cli thumbnail of metafiles: drawn at the thumbnail's size, with no display.
#include <gtest/gtest.h>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "metafile/fixtures.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(MetafileThumbnail, DrawsAtTheAskedSize) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("x.emf"), test::PolygonEmf());
  test::WriteFileBytes(dir.File("x.wmf"), test::RedRectangleWmf());
  InstallFormatCodecs();
  const struct {
    const char* Name;
    int Side;
    double ProbeAt;  // a point of the picture, as a fraction of each side
    TColor Colour;
  } cases[] = {{"x.emf", 48, 0.5, RgbColor(0, 0, 255)}, {"x.wmf", 64, 0.3, RgbColor(255, 0, 0)}};
  for (const auto& c : cases) {
    std::string out;
    const int rc = test::Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + test::ShellQuote(PICTAVO_CLI) +
                                 " thumbnail " + test::ShellQuote(dir.File(c.Name)) + " " +
                                 test::ShellQuote(dir.File("out")) + " " + std::to_string(c.Side) + " 2>&1",
                             &out);
    ASSERT_EQ(rc, 0) << c.Name << ": " << out;
    THeadlessView view;
    TImageIO io;
    io.SetAttachedView(&view);
    io.LoadFromFileOfType(dir.File("out"), ftPng);
    ASSERT_FALSE(io.Aborted) << io.AbortReason;
    const TBitmap& t = view.Image();
    EXPECT_EQ(std::max(t.Width(), t.Height()), c.Side) << c.Name;
    const auto x = std::int32_t(t.Width() * c.ProbeAt), y = std::int32_t(t.Height() * c.ProbeAt);
    // Drawn scaled, so edges and fills may be smoothed a little.
    const TBgrTriple got = t.GetPixel(x, y), want = TBgrTriple::FromColor(c.Colour);
    EXPECT_LT(std::abs(got.Red - want.Red) + std::abs(got.Green - want.Green) + std::abs(got.Blue - want.Blue), 24)
        << c.Name << " " << int(got.Red) << "," << int(got.Green) << "," << int(got.Blue);
  }
}

}  // namespace
}  // namespace pictavo
