// pictavo-cli with metafiles: drawn with no display, and other formats without Qt.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "metafile/fixtures.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(MetafileCli, ConvertsAnEnhancedMetafileWithNoDisplay) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("x.emf"), test::PolygonEmf());
  std::string out;
  // The display variables are removed so the CLI has no window system to reach, and stderr is
  // merged into out so any failure message prints with the assertion.
  const int rc = test::Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + test::ShellQuote(PICTAVO_CLI) +
                               " convert " + test::ShellQuote(dir.File("x.emf")) + " " +
                               test::ShellQuote(dir.File("out.bmp")) + " 2>&1",
                           &out);
  ASSERT_EQ(rc, 0) << out;
  // The BMP the CLI wrote is read back through TImageIO into a headless view, with the format
  // codecs installed first.
  InstallFormatCodecs();
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  io.LoadFromFile(dir.File("out.bmp"));
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
  // PolygonEmf's blue polygon spans 20..80 of its 100 reference pixels, so the centre pixel of the
  // converted image is blue.
  EXPECT_EQ(view.Image().GetPixel(view.Image().Width() / 2, view.Image().Height() / 2).ToColor(), RgbColor(0, 0, 255));
}

TEST(MetafileCli, ReportsAnInvalidMetafileAndWritesNothing) {
  test::TempDir dir;
  // Ten bytes with no metafile header: the run must fail, print the message and leave no out.png.
  test::WriteFileBytes(dir.File("bad.wmf"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  std::string out;
  const int rc = test::Run(test::ShellQuote(PICTAVO_CLI) + " convert " + test::ShellQuote(dir.File("bad.wmf")) + " " +
                               test::ShellQuote(dir.File("out.png")) + " 2>&1",
                           &out);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("invalid metafile"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
}

TEST(MetafileCli, DoesNotLinkQt) {
  std::string out;
  ASSERT_EQ(test::Run("ldd " + test::ShellQuote(PICTAVO_CLI), &out), 0);
  // ldd lists the shared libraries the binary loads, so no libQt entry means the CLI runs without
  // Qt.
  EXPECT_EQ(out.find("libQt"), std::string::npos) << out;
}

}  // namespace
}  // namespace pictavo
