// Metafiles through the I/O component, as a document loads them: sizes, kinds, the
// drawing, and the invalid files that must leave the document's image alone.
#include <gtest/gtest.h>

#include "imageio/image_io.h"
#include "metafile/fixtures.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::TBytesOut;

// Each test loads through TImageIO into the same headless view. The green background set in SetUp
// marks every pixel that no record drew.
class MetafileLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixel sizes the tests expect assume this 96 dpi resolution, and the Qt canvas must be
    // installed before any load.
    SetDefaultResolution(96, 96);
    metafile::InstallMetafilePlayer(metafile::CreateQtCanvas);
    io_.SetAttachedView(&view_);
    io_.SetBackground(RgbColor(0, 255, 0));
  }
  void Load(const std::string& name, const TBytesOut& bytes) {
    test::WriteFileBytes(dir_.File(name), bytes);
    io_.LoadFromFile(dir_.File(name));
  }
  TColor Pixel(int x, int y) { return view_.Image().GetPixel(x, y).ToColor(); }
  // Counts only exactly black pixels in the half-open box x0..x1 by y0..y1; anti-aliased greys are
  // not counted.
  int DarkPixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) == RgbColor(0, 0, 0);
    return n;
  }

  test::TempDir dir_;
  THeadlessView view_;
  TImageIO io_;
};

TEST_F(MetafileLoadTest, PlaceableWmfDrawsItsRectangleAtOnePixelLessEachWay) {
  Load("r.wmf", test::RedRectangleWmf());
  ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  EXPECT_EQ(view_.Image().Width(), 99);
  EXPECT_EQ(view_.Image().Height(), 99);
  EXPECT_EQ(io_.Params.FileType, ftWmf);
  const TColor red = RgbColor(255, 0, 0), background = RgbColor(0, 255, 0);
  // GDI's rectangle covers 10..49: the right and bottom edges are outside.
  for (auto [x, y] : {std::pair{10, 10}, {30, 30}, {49, 49}, {49, 10}}) EXPECT_EQ(Pixel(x, y), red) << x << "," << y;
  for (auto [x, y] : {std::pair{9, 30}, {50, 30}, {30, 50}, {70, 70}, {0, 0}, {98, 98}})
    EXPECT_EQ(Pixel(x, y), background) << x << "," << y;
}

TEST_F(MetafileLoadTest, LargeWmfIsScaledDownAndDrawnAtThatScale) {
  // 4000 x 3000 units at 96 an inch: scaled to 2800 x 2100, drawn at 0.7.
  Load("big.wmf", test::TWmfBuilder(0, 0, 4000, 3000, 96)
                      .Window(0, 0, 4000, 3000)
                      .SolidBrush(test::kRed)
                      .Select(0)
                      .Record(0x041B, {3000, 4000, 1500, 2000})  // rectangle 2000,1500 .. 4000,3000
                      .Bytes());
  ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  // 0.7 x 4000 = 2800 and 0.7 x 3000 = 2100, each one pixel less, just as the 100-unit file gives
  // 99.
  EXPECT_EQ(view_.Image().Width(), 2799);
  EXPECT_EQ(view_.Image().Height(), 2099);
  // The rectangle starts at 2000 x 0.7 = 1400 and 1500 x 0.7 = 1050, so (1390, 1040) lies outside
  // it and (1410, 1060) lies inside.
  EXPECT_EQ(Pixel(1390, 1040), RgbColor(0, 255, 0));
  EXPECT_EQ(Pixel(1410, 1060), RgbColor(255, 0, 0));
  EXPECT_EQ(Pixel(2798, 2098), RgbColor(255, 0, 0));
}

TEST_F(MetafileLoadTest, KindComesFromTheContentNotTheName) {
  Load("actually-enhanced.wmf", test::PolygonEmf());
  ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  EXPECT_EQ(io_.Params.FileType, ftEmf);
  // One inch at 96 dpi.
  EXPECT_EQ(view_.Image().Width(), 95);
  // The polygon's 20..80 of 100 reference pixels becomes about 19..77 at 96 pixels, so 48 is
  // inside and 10 is outside.
  EXPECT_EQ(Pixel(48, 48), RgbColor(0, 0, 255));
  EXPECT_EQ(Pixel(10, 10), RgbColor(0, 255, 0));
  // The reverse case: a placeable WMF named .emf is still typed as WMF.
  Load("plain.emf", test::RedRectangleWmf());
  EXPECT_EQ(io_.Params.FileType, ftWmf);
}

TEST_F(MetafileLoadTest, TextDrawsDarkPixelsInsideItsBox) {
  Load("t.wmf", test::TextWmf());
  ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  // "Hello" at (10, 60) with the top-left reference point and 20-pixel characters.
  EXPECT_GT(DarkPixels(10, 60, 90, 85), 40);
  EXPECT_EQ(DarkPixels(0, 0, 99, 55), 0);
  Load("t.emf", test::PolygonEmf());
  // PolygonEmf's text is at (2, 84) in reference pixels, which is about 81 at 96 dpi.
  EXPECT_GT(DarkPixels(0, 78, 40, 95), 5);
}

TEST_F(MetafileLoadTest, EmbeddedBitmapKeepsItsOrientation) {
  Load("b.emf", test::BitmapEmf());
  ASSERT_FALSE(io_.Aborted) << io_.AbortReason;
  // The stored DIB is bottom-up. Red must land top-left and white bottom-right, which shows the
  // rows were read back in the right order.
  EXPECT_EQ(Pixel(20, 20), RgbColor(255, 0, 0));
  EXPECT_EQ(Pixel(70, 20), RgbColor(0, 255, 0));
  EXPECT_EQ(Pixel(20, 70), RgbColor(0, 0, 255));
  EXPECT_EQ(Pixel(70, 70), RgbColor(255, 255, 255));
}

TEST(MetafileMeasure, NaturalSizeFollowsTheUnitsOfEachKind) {
  const struct {
    const char* Name;
    TBytesOut Bytes;
    std::int64_t Width, Height;
  } cases[] = {
      {"WMF in twips", test::TWmfBuilder(-720, 0, 720, 720, 1440).Bytes(), 96, 48},
      {"EMF frame of 2 x 1 inches", test::TEmfBuilder(0, 0, 5080, 2540).Bytes(), 192, 96},
      {"EMF with an empty frame: the inclusive bounds", test::TEmfBuilder(0, 0, 0, 0).Bounds(10, 10, 59, 29).Bytes(), 50, 20},
  };
  // In twips, 1440 units make an inch, so a width of 1440 is 96 pixels and a height of 720 is 48.
  // A frame of 5080 x 2540 hundredths of a millimetre is 2 x 1 inches. Bounds 10..59 and 10..29
  // count both ends, giving 50 x 20.
  for (const auto& c : cases) {
    const metafile::TMetafileSize size = metafile::MeasureMetafile({c.Bytes.data(), c.Bytes.size()}, 96, 96);
    EXPECT_EQ(size.Width, c.Width) << c.Name;
    EXPECT_EQ(size.Height, c.Height) << c.Name;
  }
}

TEST_F(MetafileLoadTest, UnplayableFilesAreInvalidMetafilesAndTheImageStays) {
  TBytesOut nonPlaceable = test::RedRectangleWmf();
  // Removing the 22-byte placeable header leaves a plain WMF, which this test expects the loader
  // to reject.
  nonPlaceable.erase(nonPlaceable.begin(), nonPlaceable.begin() + 22);
  TBytesOut brokenEmf = test::PolygonEmf();
  brokenEmf[4] = 0xFF;  // header size past the end of the file
  TBytesOut zeroInch = test::RedRectangleWmf();
  // Bytes 14 and 15 are the placeable header's units-per-inch word.
  zeroInch[14] = zeroInch[15] = 0;
  // Both the frame and the bounds have left greater than right.
  TBytesOut reversedEmf = test::TEmfBuilder(2540, 0, 0, 2540).Bounds(100, 0, 0, 100).Bytes();
  const struct {
    const char* Name;
    TBytesOut Bytes;
  } cases[] = {
      {"text.wmf", TBytesOut{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"empty.emf", {}},
      {"non-placeable.wmf", nonPlaceable},
      {"broken.emf", brokenEmf},
      {"zero-inch.wmf", zeroInch},
      {"reversed.emf", reversedEmf},
      {"one-unit.wmf", test::RedRectangleWmf(1)},
      // 1 x 5000: scaling to 2800 high leaves no column.
      {"sliver.wmf", test::TWmfBuilder(0, 0, 1, 5000, 96).Bytes()},
  };
  for (const auto& c : cases) {
    // The image is set to 7 x 5 before each case, so any change made by a failed load would show.
    view_.Image().SetSize(7, 5);
    io_.Params.FileType = ftBmp;
    test::WriteFileBytes(dir_.File(c.Name), c.Bytes);
    try {
      io_.LoadFromFile(dir_.File(c.Name));
      // This line runs only if the load returned instead of throwing EStreamError.
      ADD_FAILURE() << c.Name << " loaded";
    } catch (const EStreamError& e) {
      EXPECT_NE(std::string(e.what()).find("invalid metafile"), std::string::npos) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(view_.Image().Width(), 7) << c.Name;
    EXPECT_EQ(view_.Image().Height(), 5) << c.Name;
  }
}

TEST_F(MetafileLoadTest, DamagedRecordStopsPlaybackAndKeepsWhatWasDrawn) {
  TBytesOut file = test::TWmfBuilder(0, 0, 100, 100, 96)
                       .Window(0, 0, 100, 100)
                       .SolidBrush(test::kRed)
                       .Select(0)
                       .Rectangle(10, 10, 50, 50)
                       .Record(0x041B, {90, 90, 60, 60})
                       .Rectangle(0, 0, 100, 100)
                       .Bytes();
  // The second rectangle's record claims 0 words; nothing after it may play.
  const std::size_t second = file.size() - 6 - 2 * 14;
  // META_EOF is 6 bytes and each Rectangle record is 14 (7 words), so stepping back over the EOF
  // and two records reaches the 0x041B record at 60..90. Zeroing the low word of its dword size
  // sets the size to 0 words.
  file[second] = file[second + 1] = 0;
  Load("damaged.wmf", file);
  // The load still succeeds. Only the first rectangle is drawn red, while the areas of the second
  // and third rectangles stay green.
  ASSERT_FALSE(io_.Aborted);
  EXPECT_EQ(Pixel(30, 30), RgbColor(255, 0, 0));
  EXPECT_EQ(Pixel(70, 70), RgbColor(0, 255, 0));
  EXPECT_EQ(Pixel(5, 5), RgbColor(0, 255, 0));
}

}  // namespace
}  // namespace pictavo
