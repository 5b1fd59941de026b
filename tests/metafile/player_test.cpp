// Record semantics of the player, drawn with the QPainter canvas into small rasters.
#include <gtest/gtest.h>

#include <memory>

#include "metafile/fixtures.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"

namespace pictavo {
namespace {

using test::TEmfBuilder;
using test::TWmfBuilder;

constexpr TColor kWhite = RgbColor(255, 255, 255), kRedC = RgbColor(255, 0, 0), kBlueC = RgbColor(0, 0, 255);

// Plays onto a white 100 x 100 raster (EMF fixtures: 1 inch = 100 reference pixels).
TBitmap Play(const test::TBytesOut& bytes, std::string* reason = nullptr) {
  TBitmap image(100, 100);
  image.Fill(kWhite);
  std::unique_ptr<metafile::TCanvas> canvas(
      metafile::CreateQtCanvas({image.Bits(), image.Width(), image.Height(), image.RowBytes()}));
  const std::string why = metafile::PlayMetafile({bytes.data(), bytes.size()}, *canvas, 100, 100);
  if (reason) *reason = why;
  return image;
}

TColor At(const TBitmap& b, int x, int y) { return b.GetPixel(x, y).ToColor(); }

TEmfBuilder Emf() { return TEmfBuilder(0, 0, 2540, 2540); }
// A full-picture rectangle with brush 1 and no pen.
TEmfBuilder& Fill(TEmfBuilder& e, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return e.Select(0x80000008).Record(43, {l, t, r, b});
}

TEST(MetafilePlayer, WmfObjectsTakeTheLowestFreeSlot) {
  const auto bytes = TWmfBuilder(0, 0, 100, 100, 96)
                         .Window(0, 0, 100, 100)
                         .SolidBrush(test::kRed)    // slot 0
                         .SolidBrush(test::kGreen)  // slot 1
                         .Record(0x01F0, {0})       // delete slot 0
                         .SolidBrush(test::kBlue)   // slot 0 again
                         .Pen(5, 0, 0)              // slot 2: null pen
                         .Select(2)
                         .Select(0)
                         .Rectangle(0, 0, 50, 100)
                         .Select(1)
                         .Rectangle(50, 0, 100, 100)
                         .Select(0xFFFF)  // no such object: ignored
                         .Bytes();
  const TBitmap b = Play(bytes);
  EXPECT_EQ(At(b, 20, 50), kBlueC);
  EXPECT_EQ(At(b, 70, 50), RgbColor(0, 255, 0));
}

TEST(MetafilePlayer, WorldTransformMovesDrawingAndSingularOnesAreRefused) {
  auto e = Emf();
  e.SolidBrush(1, test::kBlue).Select(1);
  // Translate by 50 (floats as bits), draw, then try a singular transform.
  auto floatBits = [](float f) { return std::bit_cast<std::int32_t>(f); };
  e.Record(35, {floatBits(1), 0, 0, floatBits(1), floatBits(50), 0});
  Fill(e, 0, 0, 20, 20);
  e.Record(35, {0, 0, 0, 0, 0, 0});
  Fill(e, 0, 40, 20, 60);
  const TBitmap b = Play(e.Bytes());
  EXPECT_EQ(At(b, 10, 10), kWhite);
  EXPECT_EQ(At(b, 60, 10), kBlueC);
  EXPECT_EQ(At(b, 60, 50), kBlueC) << "the singular transform replaced the translation";
}

TEST(MetafilePlayer, SavedStateBringsBackTheClip) {
  auto e = Emf();
  e.SolidBrush(1, test::kBlue).Select(1).Record(33, {});  // SAVEDC
  e.Record(30, {0, 0, 50, 100});                          // INTERSECTCLIPRECT
  Fill(e, 0, 0, 100, 50);
  e.Record(34, {-1});  // RESTOREDC
  Fill(e, 0, 50, 100, 100);
  const TBitmap b = Play(e.Bytes());
  EXPECT_EQ(At(b, 25, 25), kBlueC);
  EXPECT_EQ(At(b, 75, 25), kWhite);
  EXPECT_EQ(At(b, 75, 75), kBlueC);
}

TEST(MetafilePlayer, PathsFillAndClip) {
  auto e = Emf();
  e.SolidBrush(1, test::kBlue).Select(1).Select(0x80000008);
  e.Record(59, {}).Polygon16({0, 0, 100, 0, 0, 100}).Record(60, {}).Record(62, {});  // fill a triangle
  e.SolidBrush(2, test::kRed).Select(2);
  e.Record(59, {}).Record(43, {60, 60, 100, 100}).Record(60, {}).Record(67, {5});  // clip to a square
  e.Record(43, {0, 0, 100, 100});
  const TBitmap b = Play(e.Bytes());
  EXPECT_EQ(At(b, 10, 10), kBlueC);
  EXPECT_EQ(At(b, 70, 40), kWhite);
  EXPECT_EQ(At(b, 80, 80), kRedC);
}

TEST(MetafilePlayer, HatchesFillTheirGapsOnlyWithAnOpaqueBackground) {
  for (const bool opaque : {true, false}) {
    auto e = Emf();
    e.Record(39, {1, 2, 0, 4}).Select(1);     // black cross hatch
    e.Record(25, {test::kRed}).Record(18, {opaque ? 2 : 1});
    Fill(e, 0, 0, 100, 100);
    const TBitmap b = Play(e.Bytes());
    int black = 0, red = 0, white = 0;
    for (int y = 0; y < 99; ++y)
      for (int x = 0; x < 99; ++x) {
        const TColor c = At(b, x, y);
        black += c == RgbColor(0, 0, 0), red += c == kRedC, white += c == kWhite;
      }
    EXPECT_GT(black, 500);
    EXPECT_EQ(red > 0, opaque);
    EXPECT_EQ(white > 0, !opaque);
  }
}

TEST(MetafilePlayer, CommentRecordsAreSkippedSoTheGdiRecordsPlay) {
  auto e = Emf();
  e.RawRecord(70, {16, 0, 0, 0, 'E', 'M', 'F', '+', 1, 0x40, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0});
  e.SolidBrush(1, test::kBlue).Select(1);
  Fill(e, 0, 0, 100, 100);
  EXPECT_EQ(At(Play(e.Bytes()), 50, 50), kBlueC);
}

TEST(MetafilePlayer, MetricMappingPutsYUpwards) {
  auto e = Emf();
  e.Record(17, {3});  // MM_HIMETRIC: 0.01 mm, y up; the reference device has 100 pixels an inch
  e.Record(12, {0, 0});
  e.SolidBrush(1, test::kBlue).Select(1);
  Fill(e, 0, 0, 1270, -1270);  // half an inch right and down from the origin
  const TBitmap b = Play(e.Bytes());
  EXPECT_EQ(At(b, 25, 25), kBlueC);
  EXPECT_EQ(At(b, 75, 25), kWhite);
  EXPECT_EQ(At(b, 25, 75), kWhite);
}

TEST(MetafilePlayer, PatternRasterOperations) {
  auto bytes = TWmfBuilder(0, 0, 100, 100, 96)
                   .Window(0, 0, 100, 100)
                   .Record(0x061D, {0x0009, 0x0055, 100, 50, 0, 0})  // DSTINVERT the left half
                   .Record(0x061D, {0x0062, 0x00FF, 50, 50, 50, 0})  // WHITENESS over its lower half
                   .Bytes();
  const TBitmap b = Play(bytes);
  EXPECT_EQ(At(b, 25, 25), RgbColor(0, 0, 0));
  EXPECT_EQ(At(b, 25, 75), kWhite);
  EXPECT_EQ(At(b, 75, 25), kWhite);
}

TEST(MetafilePlayer, AlphaBlendUsesTheBitmapsPremultipliedAlpha) {
  // A 1 x 1 32-bit bitmap, red at half coverage (premultiplied), stretched over the left half.
  test::TBytesOut p;
  auto put = [&p](std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) test::PutU32(p, v);
  };
  put({0, 0, 0, 0, 0, 0, 50, 100});   // bounds, destination
  put({0x01FF0000});                  // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
  put({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // source origin, transform, background, usage
  put({108, 40, 148, 4, 1, 1});       // BITMAPINFO and bits, source size
  put({40, 1, 1});
  test::PutU16(p, 1);
  test::PutU16(p, 32);
  put({0, 4, 0, 0, 0, 0});
  p.insert(p.end(), {0, 0, 128, 128});
  const TBitmap b = Play(Emf().RawRecord(114, p).Bytes());
  const TBgrTriple blended = b.GetPixel(25, 50);
  EXPECT_EQ(blended.Red, 255);
  EXPECT_NEAR(blended.Green, 127, 2);
  EXPECT_NEAR(blended.Blue, 127, 2);
  EXPECT_EQ(At(b, 75, 50), kWhite);
}

TEST(MetafilePlayer, DamagedRecordIsReported) {
  auto e = Emf();
  e.SolidBrush(1, test::kBlue).Select(1);
  Fill(e, 0, 0, 50, 50);
  auto bytes = e.Bytes();
  const std::size_t last = e.RecordOffsets().back();
  bytes[last + 4] = 2;  // a size that is not a multiple of four
  std::string reason;
  const TBitmap b = Play(bytes, &reason);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(At(b, 25, 25), kWhite);
}

}  // namespace
}  // namespace pictavo
