// pictavo-cli thumbnail: the size a file manager asks for, the picture turned upright and
// its transparency kept, and nothing written when it fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "formats/install.h"
#include "imageio/image_io.h"

namespace pictavo {
namespace {

using Result = test::CliResult;

class CliThumbnail : public test::CliTest {
 protected:
  CliThumbnail() { InstallFormatCodecs(); }

  // Saves `picture` with our own writer; `setup` adjusts the parameters first.
  void Save(const std::string& name, const TBitmap& picture, void (*setup)(TImageParams&) = nullptr,
            const TImageMask* alpha = nullptr) {
    THeadlessView view;
    view.Image() = picture;
    if (alpha) view.AlphaMask().CopyFrom(*alpha);
    TImageIO io;
    io.SetAttachedView(&view);
    if (setup) setup(io.Params);
    io.SaveToFile(dir_.File(name));
    ASSERT_FALSE(io.Aborted) << name << ": " << io.AbortReason;
  }

  // Makes a thumbnail of `name` under a name with no extension, as file managers pass, and
  // loads it as the PNG it must be.
  void Thumbnail(const std::string& name, int side, THeadlessView& view, TImageIO& io) {
    const Result r = Cli("thumbnail " + Q(name) + " " + Q("thumb") + " " + std::to_string(side));
    ASSERT_EQ(r.Status, 0) << name << " at " << side << ": " << r.Err;
    io.SetAttachedView(&view);
    io.LoadFromFileOfType(dir_.File("thumb"), ftPng);
    ASSERT_FALSE(io.Aborted) << name << ": " << io.AbortReason;
  }
};

// Left half red, right half blue.
TBitmap Halves(std::int32_t width, std::int32_t height) {
  TBitmap b(width, height, pxRgb24);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) b.SetPixel(x, y, x < width / 2 ? TBgrTriple{0, 0, 255} : TBgrTriple{255, 0, 0});
  return b;
}

bool Near(TBgrTriple a, TBgrTriple b) {
  return std::abs(a.Blue - b.Blue) < 40 && std::abs(a.Green - b.Green) < 40 && std::abs(a.Red - b.Red) < 40;
}

TEST_F(CliThumbnail, FitsTheLongestSideKeepingAspectAndColours) {
  Save("wide.pcx", Halves(300, 200));
  Save("wide.tga", Halves(300, 200));
  Save("tall.ppm", Halves(90, 360));
  Save("photo.jpg", Halves(1600, 1200));  // decoded at a reduced DCT scale
  Save("small.bmp", Halves(40, 30));
  const struct {
    const char* Name;
    int Side, Width, Height;
  } cases[] = {
      {"wide.pcx", 128, 128, 85}, {"wide.tga", 256, 256, 171}, {"tall.ppm", 100, 25, 100},
      {"photo.jpg", 128, 128, 96}, {"photo.jpg", 1024, 1024, 768},
      {"small.bmp", 256, 40, 30},  // never enlarged
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.Name) + " at " + std::to_string(c.Side);
    THeadlessView view;
    TImageIO io;
    Thumbnail(c.Name, c.Side, view, io);
    const TBitmap& t = view.Image();
    EXPECT_EQ(t.Width(), c.Width) << what;
    EXPECT_EQ(t.Height(), c.Height) << what;
    EXPECT_TRUE(Near(t.GetPixel(t.Width() / 4, t.Height() / 2), {0, 0, 255})) << what;
    EXPECT_TRUE(Near(t.GetPixel(3 * t.Width() / 4, t.Height() / 2), {255, 0, 0})) << what;
  }
}

TEST_F(CliThumbnail, AFaxPageShrinksToGrayLevels) {
  // A letter-sized fax page, Group 4, with a black band across its top.
  TBitmap page(1728, 2200, pxMono1);
  page.Fill(clWhite);
  for (std::int32_t y = 100; y < 300; ++y)
    for (std::int32_t x = 100; x < 1600; ++x) page.SetPixel(x, y, {0, 0, 0});
  Save("fax.tif", page, [](TImageParams& p) {
    p.BitsPerSample = 1;
    p.SamplesPerPixel = 1;
    p.TiffCompression = 4;
  });
  THeadlessView view;
  TImageIO io;
  Thumbnail("fax.tif", 256, view, io);
  EXPECT_EQ(view.Image().Width(), 201);
  EXPECT_EQ(view.Image().Height(), 256);
  EXPECT_EQ(io.Params.BitsPerSample, 8);
  EXPECT_EQ(io.Params.SamplesPerPixel, 3);
  EXPECT_TRUE(Near(view.Image().GetPixel(100, 23), {0, 0, 0}));
  EXPECT_TRUE(Near(view.Image().GetPixel(100, 200), {255, 255, 255}));
  // The band's edge falls inside a thumbnail pixel: a gray level, not a black-or-white pick.
  bool gray = false;
  for (std::int32_t y = 30; y < 40; ++y) {
    const int level = view.Image().GetPixel(100, y).Green;
    gray = gray || (level > 40 && level < 215);
  }
  EXPECT_TRUE(gray);
}

TEST_F(CliThumbnail, KeepsTransparency) {
  const TBitmap picture = Halves(200, 100);
  TImageMask alpha;
  alpha.Allocate(200, 100, 8);
  for (std::int32_t y = 0; y < 100; ++y)
    for (std::int32_t x = 0; x < 200; ++x) alpha.Row(y)[x] = x < 100 ? 0 : 255;
  Save("icon.png", picture, nullptr, &alpha);
  THeadlessView view;
  TImageIO io;
  Thumbnail("icon.png", 50, view, io);
  ASSERT_EQ(view.Image().Width(), 50);
  ASSERT_EQ(view.AlphaMask().BitsPerPixel(), 8);
  const TImageMask& a = view.AlphaMask();
  EXPECT_EQ(a.Row(12)[5], 0);
  EXPECT_EQ(a.Row(12)[45], 255);
}

TEST_F(CliThumbnail, TurnsAJpegUprightByItsExifOrientation) {
  PICTAVO_REQUIRE_TOOL("exiftool");
  Save("plain.jpg", Halves(160, 80));
  // 6: the stored picture is to be turned a quarter clockwise, so its left half goes on top.
  ASSERT_EQ(test::Run("exiftool -q -n -Orientation=6 -o " + Q("turned.jpg") + " " + Q("plain.jpg")), 0);
  THeadlessView view;
  TImageIO io;
  Thumbnail("turned.jpg", 64, view, io);
  const TBitmap& t = view.Image();
  ASSERT_EQ(t.Width(), 32);
  ASSERT_EQ(t.Height(), 64);
  EXPECT_TRUE(Near(t.GetPixel(16, 8), {0, 0, 255}));
  EXPECT_TRUE(Near(t.GetPixel(16, 56), {255, 0, 0}));
}

TEST_F(CliThumbnail, FailuresWriteNothingAndKeepAnOldThumbnail) {
  Save("in.bmp", Halves(20, 20));
  test::WriteFileBytes(dir_.File("bad.pcx"), {10, 5, 1, 8, 0, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F});
  test::WriteFileBytes(dir_.File("old.png"), {'o', 'l', 'd'});
  const struct {
    std::string Args;
    int Status;
    std::string Expected;
  } cases[] = {
      {"thumbnail " + Q("missing.pcx") + " " + Q("old.png") + " 128", 1, "missing.pcx"},
      {"thumbnail " + Q("bad.pcx") + " " + Q("old.png") + " 128", 1, "bad.pcx"},
      {"thumbnail " + Q("in.bmp") + " " + Q("old.png") + " 0", 2, "size"},
      {"thumbnail " + Q("in.bmp") + " " + Q("old.png") + " 12x", 2, "size"},
      {"thumbnail " + Q("in.bmp") + " " + Q("old.png") + " 100000", 2, "size"},
      {"thumbnail " + Q("in.bmp") + " " + Q("old.png"), 2, "needs"},
  };
  for (const auto& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, c.Status) << c.Args;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << c.Args << ": " << r.Err;
    EXPECT_EQ(test::ReadFileBytes(dir_.File("old.png")), std::vector<std::uint8_t>({'o', 'l', 'd'})) << c.Args;
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 3u);  // no temporary left behind
}

}  // namespace
}  // namespace pictavo
