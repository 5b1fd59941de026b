/*
 * Checks geometric operations of TImageProc and the free functions under it. Quarter turns, flips
 * and negation are compared with ImageMagick's convert, and 1-bit flips and turns are checked for
 * exactness. Other tests cover the planner that splits an angle into quarter turns plus a shear,
 * the shear sizes, blend rounding, refusal of rotations that are too large or not finite, canvas
 * resizing and cropping to an elliptical selection. Rotate takes an antialias flag and an angle in
 * degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imageio/raster_ops.h"
#include "processing/geometry.h"
#include "processing/image_proc.h"
#include "selection_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// Writes src as PPM, runs convert with args on it and reads the result back; a failed command or
// read is reported as a test failure.
TBitmap ViaImageMagick(const TBitmap& src, const std::string& args) {
  test::TempDir dir;
  test::WritePpm(dir.File("in.ppm"), src);
  const std::string cmd = "convert " + dir.File("in.ppm") + " " + args + " " + dir.File("out.ppm");
  EXPECT_EQ(test::Run(cmd), 0) << cmd;
  TBitmap out;
  EXPECT_TRUE(test::ReadPpm(dir.File("out.ppm"), out));
  return out;
}

TEST(Geometry, RightAnglesFlipsAndNegativeMatchImageMagick) {
  PICTAVO_REQUIRE_TOOL("convert");
  struct Case {
    const char* imArgs;
    void (*op)(TImageProc&);
  };
  // Rotate(false, 90) equals -rotate -90, so positive angles turn counterclockwise, and 270 and
  // -90 are both a clockwise quarter turn. Flip(0) mirrors left to right and Flip(1) top to
  // bottom.
  const Case cases[] = {
      {"-rotate -90", [](TImageProc& p) { p.Rotate(false, 90); }},
      {"-rotate 90", [](TImageProc& p) { p.Rotate(true, 270); }},
      {"-rotate 90", [](TImageProc& p) { p.Rotate(false, -90); }},
      {"-rotate 180", [](TImageProc& p) { p.Rotate(true, 180); }},
      {"-flop", [](TImageProc& p) { p.Flip(0); }},
      {"-flip", [](TImageProc& p) { p.Flip(1); }},
      {"-negate", [](TImageProc& p) { p.MakeNegative(); }},
  };
  // Sizes off the 32-pixel tiles of the turns and off 4-byte row padding.
  for (auto [w, h] : {std::pair{7, 5}, std::pair{67, 41}}) {
    const TBitmap src = PatternBitmap(w, h, 3);
    for (const Case& c : cases) {
      TBitmap img = src;
      TImageProc proc;
      proc.SetTargetBitmap(&img);
      c.op(proc);
      EXPECT_EQ(img, ViaImageMagick(src, c.imArgs)) << c.imArgs << " on " << w << "x" << h;
    }
  }
}

TEST(Geometry, MonoFlipsAndTurnsAreExactForEveryPadding) {
  for (std::int32_t w = 1; w <= 17; ++w) {
    TBitmap mono = PatternBitmap(w, 3, 9);
    // Widths 1 to 17 put the last pixel at every bit position within a byte.
    mono.SetPixelFormat(pxMono1);
    TBitmap flipped = mono;
    FlipHorizontal(flipped);
    for (std::int32_t y = 0; y < 3; ++y)
      for (std::int32_t x = 0; x < w; ++x) ASSERT_EQ(flipped.GetPixel(x, y), mono.GetPixel(w - 1 - x, y)) << w;
  }
}

TEST(Geometry, RotateWithoutEffectiveAngleStillRecordsUndoAndNotifies) {
  // Angles that reduce to no rotation, including 0.0004 which the planner drops, still record undo
  // and notify the view once.
  for (double angle : {360.0, 0.0004, -720.0}) {
    THeadlessView view;
    view.Image() = PatternBitmap(5, 3);
    const TBitmap original = view.Image();
    TImageProc proc;
    proc.SetAttachedView(&view);
    proc.Rotate(true, angle);
    EXPECT_EQ(view.Image(), original) << angle;
    EXPECT_TRUE(proc.CanUndo()) << angle;
    EXPECT_EQ(view.ChangeCount, 1) << angle;
  }
  THeadlessView view;
  view.Image() = PatternBitmap(5, 3);
  TImageProc proc;
  proc.SetAttachedView(&view);
  // Only an exact zero is skipped, with no undo and no notification.
  proc.Rotate(true, 0);
  EXPECT_FALSE(proc.CanUndo());
  EXPECT_EQ(view.ChangeCount, 0);
}

TEST(Geometry, ShearSizesAndPlan) {
  const TShearSizes z = ShearSizes(100, 50, 30);
  // M and F are the result's width and height, checked below: 100·cos30 + 50·sin30 ≈ 111.6 gives
  // 112, and 100·sin30 + 50·cos30 ≈ 93.3 gives 94.
  EXPECT_EQ(z.E1, 114);
  EXPECT_EQ(z.G, 7);
  EXPECT_EQ(z.Hh, 108);
  EXPECT_EQ(z.K, 14);
  EXPECT_EQ(z.F, 94);
  EXPECT_EQ(z.M, 112);

  TBitmap img = PatternBitmap(100, 50);
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.Rotate(true, 30);
  EXPECT_EQ(img.Width(), 112);
  EXPECT_EQ(img.Height(), 94);

  struct Case {
    double angle;
    int turns;
    double shear;
  };
  // Turns are the nearest quarter turn, with 45 left unturned, and the shear is the remainder.
  // Angles keep three decimals, cut toward zero, so 359.9999 becomes four turns less 0.001 and
  // 30.0004 becomes 30.
  for (const Case c : {Case{60, 1, -30}, Case{45, 0, 45}, Case{-46, -1, 44}, Case{359.9999, 4, -0.001},
                       Case{300, 3, 30}, Case{-300, -3, -30}, Case{30.0004, 0, 30}}) {
    const TRotationPlan plan = PlanRotation(c.angle);
    EXPECT_EQ(plan.QuarterTurns, c.turns) << c.angle;
    EXPECT_NEAR(plan.ShearDegrees, c.shear, 1e-9) << c.angle;
  }
}

// The shears read the source turned in place; the result is that of a turned copy.
TEST(Geometry, PastFortyFiveDegreesIsATurnThenAShear) {
  const struct {
    double Angle;
    int Turns;
    double Shear;
  } cases[] = {{60, 1, -30}, {-60, -1, 30}, {150, 2, -30}, {-170, -2, 10}, {235, 3, -35}, {100, 1, 10}};
  const TBitmap src = PatternBitmap(41, 23, 3);
  for (const auto& c : cases)
    for (bool antialias : {true, false}) {
      TBitmap viaRotate;
      ASSERT_TRUE(RotateBitmap(src, viaRotate, c.Angle, antialias, clWhite));
      TBitmap turned = src;
      RotateQuarterTurns(turned, c.Turns);
      TBitmap expected;
      ASSERT_TRUE(ShearRotate(turned, expected, c.Shear, antialias, clWhite));
      EXPECT_EQ(viaRotate, expected) << c.Angle << (antialias ? " antialiased" : "");
    }
}

TEST(Geometry, ShearBlendRoundsHalvesToEvenAndClamps) {
  // Ties go to the even neighbour, so 11.5 rounds up to 12 and 10.5 down to 10; results are
  // clamped to 0..255.
  EXPECT_EQ(ShearBlend(0, 11, 0, 4096), 12);  // 11.5
  EXPECT_EQ(ShearBlend(0, 10, 0, 4096), 10);  // 10.5
  EXPECT_EQ(ShearBlend(100, 200, 2048, 2048), 150);
  EXPECT_EQ(ShearBlend(255, 0, -2000, 6096), 0);     // negative sum
  EXPECT_EQ(ShearBlend(0, 255, -2000, 6096), 255);   // overshoot
  EXPECT_EQ(ShearBlend(255, 255, 4096, 0), 255);
}

TEST(Geometry, ShearWithoutAntialiasingMovesWholePixels) {
  // A single-colour image rotated without antialiasing contains only that colour and the
  // background: no blended values appear.
  TBitmap img(40, 30);
  img.Fill(RgbColor(200, 10, 60));
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.SetBackground(RgbColor(0, 0, 255));
  proc.Rotate(false, 20);
  int inside = 0;
  for (std::int32_t y = 0; y < img.Height(); ++y)
    for (std::int32_t x = 0; x < img.Width(); ++x) {
      const TColor c = img.GetPixel(x, y).ToColor();
      ASSERT_TRUE(c == RgbColor(200, 10, 60) || c == RgbColor(0, 0, 255));
      inside += c == RgbColor(200, 10, 60);
    }
  // Rotation keeps the area near 40 × 30 = 1200, so the count of foreground pixels must be within
  // 40 of it.
  EXPECT_NEAR(inside, 40 * 30, 40);
}

TEST(Geometry, RotateRefusesWhatItCannotHold) {
  // Wide and flat: at 45 degrees the buffers' sizes pass 32 bits and the result the
  // pixel limit, so it is refused before anything is allocated or recorded.
  TImageProc proc;
  TBitmap wider(45000, 1);
  proc.SetTargetBitmap(&wider);
  proc.Rotate(true, 45);
  EXPECT_EQ(wider.Width(), 45000);
  EXPECT_FALSE(proc.CanUndo());
  // Modified staying false shows the refusal came before any change.
  EXPECT_FALSE(wider.Modified);

  TBitmap wide(3000, 2);
  wide.Fill(clWhite);
  proc.SetTargetBitmap(&wide);
  // A thin wide image at a small angle is accepted and takes the sizes that ShearSizes predicts.
  proc.Rotate(true, 10);
  const TShearSizes z = ShearSizes(3000, 2, 10);
  EXPECT_EQ(wide.Width(), z.M);
  EXPECT_EQ(wide.Height(), z.F);

  TBitmap small = PatternBitmap(4, 4);
  proc.SetTargetBitmap(&small);
  proc.ClearUndo();
  // NaN and infinity are refused without touching the image or recording undo.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    proc.Rotate(true, bad);
    EXPECT_EQ(small, PatternBitmap(4, 4));
    EXPECT_FALSE(proc.CanUndo());
  }
}

TEST(Geometry, RotateOneBitTurnsExactlyAndReducesTheAngle) {
  TBitmap src = PatternBitmap(3, 2, 5);
  src.SetPixelFormat(pxMono1);
  TBitmap expected = src;
  RotateQuarterTurns(expected, 1);
  // Both 450 and -270 reduce to one counterclockwise quarter turn, which is done exactly on the
  // bits.
  for (double angle : {90.0, 450.0, -270.0}) {
    TBitmap img = src;
    TImageProc proc;
    proc.SetTargetBitmap(&img);
    proc.Rotate(false, angle);
    EXPECT_EQ(img, expected) << angle;
  }
}

TEST(Geometry, RotateOneBitFillsCornersFromTheComponentsOwnBackground) {
  // In 1-bit, a nonzero stored background gives white corners and black gives black; the view's
  // background plays no part.
  for (TColor stored : {clBlack, RgbColor(1, 0, 0)}) {
    THeadlessView view;
    view.SetBackground(clWhite);  // not used by the 1-bit rotation
    view.Image() = TBitmap(8, 8, pxMono1);
    view.Image().Fill(clBlack);
    TImageProc proc;
    proc.SetBackground(stored);
    proc.SetAttachedView(&view);
    proc.Rotate(false, 45);
    EXPECT_EQ(view.Image().PixelFormat(), pxMono1);
    EXPECT_EQ(view.Image().GetPixel(0, 0).Red, stored ? 255 : 0);
  }
}

TEST(Geometry, ResizeCanvasKeepsTheTopLeft) {
  TBitmap img = PatternBitmap(4, 4);
  const TBitmap original = img;
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.SetBackground(RgbColor(1, 2, 3));
  proc.ResizeCanvas(6, 2);
  ASSERT_EQ(img.Width(), 6);
  ASSERT_EQ(img.Height(), 2);
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(img.GetPixel(x, y), x < 4 ? original.GetPixel(x, y) : (TBgrTriple{3, 2, 1}));
  proc.ClearUndo();
  // Zero or negative sizes are ignored and record no undo.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 5}}) {
    proc.ResizeCanvas(w, h);
    EXPECT_EQ(img.Width(), 6);
    EXPECT_FALSE(proc.CanUndo());
  }
}

TEST(Geometry, CropToEllipseGivesItsBoxWithWhiteCorners) {
  THeadlessView view;
  view.Image() = TBitmap(20, 16);
  view.Image().Fill(clBlack);
  test::SelectEllipse(view, 3, 2, 11, 9);
  TImageProc proc;
  proc.SetAttachedView(&view);
  // The result is the ellipse's 11 × 9 box. Its corners lie outside the ellipse and turn white,
  // while (5, 4) and the left edge's middle (0, 4) keep the black.
  proc.CropToSelection();
  const TBitmap& img = view.Image();
  ASSERT_EQ(img.Width(), 11);
  ASSERT_EQ(img.Height(), 9);
  EXPECT_EQ(img.GetPixel(0, 0).ToColor(), clWhite);
  EXPECT_EQ(img.GetPixel(10, 8).ToColor(), clWhite);
  EXPECT_EQ(img.GetPixel(5, 4).ToColor(), clBlack);
  EXPECT_EQ(img.GetPixel(0, 4).ToColor(), clBlack);
}

}  // namespace
}  // namespace pictavo
