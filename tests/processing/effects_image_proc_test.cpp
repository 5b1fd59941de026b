/*
 * Drives the effects through TImageProc attached to a headless view and checks that a selection
 * mask confines each effect to its pixels. The fixture's Expected helper copies the selection's
 * bounding box, runs the plain effect function on that copy and pastes back only the masked
 * pixels. Each component call must equal that result, and Undo must then restore the original
 * exactly. Fourier results replace the image and count as view changes, while 1-bit images and a
 * component with no target are left alone.
 */
#include <gtest/gtest.h>

#include "processing/effects/convolve.h"
#include "processing/effects/distortions.h"
#include "processing/effects/fourier_image.h"
#include "processing/effects/morph.h"
#include "processing/image_proc.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// A view holding a pattern with a diamond-shaped selection in a 9 x 9 box at (4, 3).
class EffectsOnSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Image() = test::PatternBitmap(20, 16, 12);
    original = view.Image();
    TImageMask& mask = view.SelectionMask();
    mask.Allocate(20, 16, 1);
    // The diamond is centred at (8, 7) with radius 4, so |x-8| + |y-7| <= 4 fits exactly in x
    // 4..12 and y 3..11.
    for (std::int32_t y = 3; y < 12; ++y)
      for (std::int32_t x = 4; x < 13; ++x)
        if (std::abs(x - 8) + std::abs(y - 7) <= 4) mask.SetPixel(x, y, 1);
    proc.SetAttachedView(&view);
  }
  // What the effect gives on the selection's box alone, merged back through the diamond.
  template <typename F>
  TBitmap Expected(F effectOnBox) {
    // The component must give what the effect gives on this 9 × 9 copy alone, so pixels outside
    // the box never feed into the result.
    TBitmap box(9, 9);
    for (std::int32_t y = 0; y < 9; ++y)
      for (std::int32_t x = 0; x < 9; ++x) box.SetPixel(x, y, original.GetPixel(x + 4, y + 3));
    effectOnBox(box);
    TBitmap out = original;
    for (std::int32_t y = 0; y < 9; ++y)
      for (std::int32_t x = 0; x < 9; ++x)
        if (view.SelectionMask().GetPixel(x + 4, y + 3)) out.SetPixel(x + 4, y + 3, box.GetPixel(x, y));
    return out;
  }
  THeadlessView view;
  TBitmap original;
  TImageProc proc;
};

TEST_F(EffectsOnSelection, EveryEffectChangesOnlyTheSelectedPixelsAndCanBeUndone) {
  const TConvolutionFilter blur = FindFilterPreset("Blur")->Filter;
  const TBumpMapParams bump{4, 4, 4, 4, RgbColor(250, 200, 100), 20};
  const TLensParams lens{4, 4, 8, 8, 2.0};
  const TWaveParams wave{2, 3, 45, false};
  struct Case {
    const char* name;
    std::function<void()> viaComponent;
    std::function<void(TBitmap&)> onBox;
  } cases[] = {
      {"convolution", [&] { proc.ApplyConvolution(blur); }, [&](TBitmap& b) { Convolve3x3(b, blur, WholeImage(b)); }},
      {"bump map", [&] { proc.ApplyBumpMap(bump); }, [&](TBitmap& b) { BumpMap(b, bump, WholeImage(b)); }},
      {"lens", [&] { proc.ApplyLens(lens); }, [&](TBitmap& b) { Lens(b, lens); }},
      {"wave", [&] { proc.ApplyWave(wave); }, [&](TBitmap& b) { Wave(b, wave); }},
      {"morphology", [&] { proc.ApplyMorphFilter(1, mkClosing); }, [&](TBitmap& b) { MorphFilter(b, 1, mkClosing, WholeImage(b)); }},
  };
  // All cases run on the same view, so each one relies on the previous Undo having restored the
  // original.
  for (const Case& c : cases) {
    c.viaComponent();
    EXPECT_EQ(view.Image(), Expected(c.onBox)) << c.name;
    // This guards against an effect that leaves the pattern unchanged, which would make the
    // equality check prove nothing.
    EXPECT_NE(view.Image(), original) << c.name;
    proc.Undo();
    EXPECT_EQ(view.Image(), original) << c.name;
  }
}

TEST_F(EffectsOnSelection, WithoutASelectionTheWholeImageChanges) {
  // An empty mask makes the whole image the target.
  view.SelectionMask().Clear();
  proc.ApplyLens({10, 8, 12, 12, 1.7});
  TBitmap expected = original;
  Lens(expected, {10, 8, 12, 12, 1.7});
  EXPECT_EQ(view.Image(), expected);
}

TEST_F(EffectsOnSelection, FourierResultsReplaceTheImage) {
  TFourierImage ft;
  ASSERT_TRUE(ft.BuildSpectrum(original, fmGray));
  const int changes = view.ChangeCount;
  // The spectrum is the 32 × 32 power-of-two square that holds the 20 × 16 image, and it replaces
  // the image.
  proc.SpectrumToImage(ft);
  EXPECT_EQ(view.Image().Width(), 32);
  EXPECT_EQ(view.Image().Height(), 32);
  // The frequency result is cropped back to the source size; each of the two replacements notifies
  // the view once.
  proc.FrequencyToImage(ft);
  EXPECT_EQ(view.Image().Width(), 20);
  EXPECT_EQ(view.Image().Height(), 16);
  EXPECT_EQ(view.ChangeCount, changes + 2);
}

TEST(EffectsOnOtherImages, OneBitImagesAndNoTargetAreLeftAlone) {
  TBitmap mono(8, 8, pxMono1);
  mono.SetPixel(3, 3, {255, 255, 255});
  const TBitmap before = mono;
  TImageProc proc;
  proc.SetTargetBitmap(&mono);
  // Each effect must skip a pxMono1 bitmap entirely, without even setting Modified.
  proc.ApplyConvolution(FindFilterPreset("Blur")->Filter);
  proc.ApplyMorphFilter(1, mkMaximum);
  proc.ApplyWave({5, 5, 0, false});
  EXPECT_EQ(mono, before);
  EXPECT_FALSE(mono.Modified);
  // With neither a view nor a bitmap attached, these calls must simply return.
  TImageProc detached;
  detached.ApplyLens({1, 1, 2, 2, 1.7});
  detached.FrequencyToImage(TFourierImage());
}

}  // namespace
}  // namespace pictavo
