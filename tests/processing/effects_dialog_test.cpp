// The processing side of the effects dialog: which pages a set shows, how the dialog's
// result is written back, the preview's zoom mapping, page start values and the Fourier
// page's helpers. The dialog is stood in for by a runner that applies one page.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>

#include "processing/colour_adjust.h"
#include "processing/effects_dialog.h"
#include "processing/effects_fourier.h"
#include "processing/effects_pages.h"
#include "processing/image_proc.h"
#include "selection_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(EffectsPageSet, WorkspaceSetsShowTheirPagesAndBitZeroShowsAll) {
  const std::vector<TEffectsPage> effects = {epUserFilter, epBumpMap, epLens, epWave, epMorph, epRotate};
  const std::vector<TEffectsPage> colours = {epContrast, epHsv, epHsl, epRgb, epEqualization, epFft};
  // Each page from epContrast to epFft must show in a set exactly when it is listed in that set's
  // vector above. kAllEffectsPages must show all of them.
  for (int p = epContrast; p <= epFft; ++p) {
    const auto page = TEffectsPage(p);
    EXPECT_EQ(PageShown(kEffectsPages, page), std::count(effects.begin(), effects.end(), page) == 1) << p;
    EXPECT_EQ(PageShown(kColorAdjustPages, page), std::count(colours.begin(), colours.end(), page) == 1) << p;
    EXPECT_TRUE(PageShown(kAllEffectsPages, page));
  }
}

// Runs ShowEffectsDialog with a dialog that applies one page as OK would, or cancels.
class EffectsDialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // TImageProc works on the view it is attached to, so every test starts with this pattern in
    // that view.
    view.Image() = test::PatternBitmap(24, 16, 7);
    proc.SetAttachedView(&view);
  }
  // Clearing the registration stops a dialog lambda that captures this fixture from outliving it.
  void TearDown() override { RegisterEffectsDialog(nullptr); }
  void Answer(TEffectsPage page, TEffectParams params, bool ok) {
    // The installed dialog applies one page to the session's source with the session's background,
    // then returns ok as OK or Cancel would. The parameters are captured by copy, so they outlive
    // the call to Answer.
    RegisterEffectsDialog([=](TImageProc&, TEffectsSession& s) {
      TEffectParams p = params;
      p.Background = s.Background;
      ApplyEffectPage(page, p, s.Source, {}, s.Progress);
      return ok;
    });
  }
  THeadlessView view;
  TImageProc proc;
};

TEST_F(EffectsDialogRun, EllipseTouchingEveryEdgeChangesOnlyItsInside) {
  // The dialog works on the selection's bounding box. After OK the result is written back only
  // under the ellipse, and the earlier image becomes the undo copy.
  test::SelectEllipse(view, 0, 0, 24, 16);
  const TBitmap before = view.Image();
  TEffectParams p;
  p.Red = p.Green = p.Blue = 100;
  Answer(epRgb, p, true);
  ASSERT_TRUE(proc.ShowEffectsDialog(kColorAdjustPages));
  TBitmap expected = before;
  // AddToChannels over the whole image gives the expected pixels for the inside of the ellipse.
  // Pixels outside it must match the image before the dialog.
  AddToChannels(expected, {0, 0, 24, 16}, {}, 100, 100, 100);
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 24; ++x)
      ASSERT_EQ(view.Image().GetPixel(x, y), (test::InEllipse(x, y, 0, 0, 24, 16) ? expected : before).GetPixel(x, y))
          << x << "," << y;
  EXPECT_EQ(proc.UndoCopy(), before);
}

TEST_F(EffectsDialogRun, WholeImageRotationTakesTheRotatedSizeAsRotateDoes) {
  // The rotation is run both with no selection and with a selection of every pixel. Either way the
  // dialog must give what TImageProc::Rotate gives, including the swapped size of 16 wide.
  for (bool selectAll : {false, true}) {
    view.Image() = test::PatternBitmap(24, 16, 7);
    if (selectAll) {
      TImageMask& sel = view.SelectionMask();
      // Allocating 24x16, then setting each pixel to 1, builds a selection that covers the whole
      // image.
      sel.Allocate(24, 16, 1);
      for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 0; x < 24; ++x) sel.SetPixel(x, y, 1);
    }
    THeadlessView reference;
    reference.Image() = view.Image();
    TImageProc direct;
    direct.SetAttachedView(&reference);
    direct.Rotate(true, 90);
    TEffectParams p;
    p.RotateAngle = 9000;
    Answer(epRotate, p, true);
    ASSERT_TRUE(proc.ShowEffectsDialog(kEffectsPages));
    EXPECT_EQ(view.Image(), reference.Image()) << "selected all: " << selectAll;
    EXPECT_EQ(view.Image().Width(), 16);
  }
}

TEST_F(EffectsDialogRun, CancelLeavesImageAndUndoCopy) {
  // RecordUndo runs first so that there is an undo copy to check. Cancelling must leave the image,
  // that copy and the change count untouched.
  proc.RecordUndo();
  view.Image().SetPixel(0, 0, {1, 2, 3});
  const TBitmap image = view.Image(), undo = proc.UndoCopy();
  TEffectParams p;
  p.Red = 50;
  Answer(epRgb, p, false);
  EXPECT_FALSE(proc.ShowEffectsDialog(kColorAdjustPages));
  EXPECT_EQ(view.Image(), image);
  EXPECT_EQ(proc.UndoCopy(), undo);
  EXPECT_EQ(view.ChangeCount, 0);
}

TEST_F(EffectsDialogRun, RefusesImagesItCannotWorkOn) {
  int runs = 0;
  RegisterEffectsDialog([&](TImageProc&, TEffectsSession&) { return ++runs > 0; });
  // A 1x1 image and a 1-bit image are refused before the dialog runs, which runs staying 0 shows.
  // A 2x1 image is accepted.
  view.Image() = TBitmap(1, 1);
  EXPECT_FALSE(proc.ShowEffectsDialog(1));
  view.Image() = TBitmap(8, 8, pxMono1);
  EXPECT_FALSE(proc.ShowEffectsDialog(1));
  EXPECT_EQ(runs, 0);
  view.Image() = TBitmap(2, 1);
  EXPECT_TRUE(proc.ShowEffectsDialog(1));
  RegisterEffectsDialog(nullptr);
  // With no dialog registered, the call returns false.
  EXPECT_FALSE(proc.ShowEffectsDialog(1));
}

TEST_F(EffectsDialogRun, DialogSeesTheSelectionBoxAndItsOptions) {
  // The session must carry the pixels of the ellipse's bounding box, the pages asked for, the
  // lock-preview option and the UI language. For an ellipse at 3,2 sized 9x7, that box runs from
  // 3,2 to 12,9.
  test::SelectEllipse(view, 3, 2, 9, 7);
  proc.PreviewOptions = edoLockPreview;
  proc.UiLanguage = ulGerman;
  TEffectsSession seen;
  RegisterEffectsDialog([&](TImageProc&, TEffectsSession& s) {
    seen = s;
    return false;
  });
  proc.ShowEffectsDialog(kEffectsPages);
  TBitmap box;
  CopyRegion(view.Image(), box, 3, 2, 12, 9);
  EXPECT_EQ(seen.Source, box);
  EXPECT_EQ(seen.Pages, kEffectsPages);
  EXPECT_TRUE(seen.LockPreview);
  EXPECT_EQ(seen.Language, ulGerman);
}

// The view stays locked for exactly as long as the dialog runs, whichever way it ends;
// a document closed meanwhile is neither written to nor unlocked.
TEST(EffectsDialogLock, TheViewIsLockedOnlyWhileTheDialogRuns) {
  // eThrow makes the dialog throw. eViewClosed destroys the view while the dialog is running.
  enum TEnding { eOk, eCancel, eThrow, eViewClosed };
  for (TEnding ending : {eOk, eCancel, eThrow, eViewClosed}) {
    auto view = std::make_unique<THeadlessView>();
    view->Image() = test::PatternBitmap(8, 6, 3);
    TImageProc proc;
    proc.SetAttachedView(view.get());
    bool lockedInside = false;
    RegisterEffectsDialog([&](TImageProc& p, TEffectsSession&) {
      lockedInside = p.AttachedView() && p.AttachedView()->CanvasLocked();
      if (ending == eThrow) throw std::runtime_error("dialog failed");
      // Resetting the unique_ptr destroys the view while proc is still attached to it.
      if (ending == eViewClosed) view.reset();
      return ending != eCancel;
    });
    bool result = false;
    if (ending == eThrow) {
      EXPECT_THROW(proc.ShowEffectsDialog(1), std::runtime_error);
    } else {
      result = proc.ShowEffectsDialog(1);
    }
    EXPECT_TRUE(lockedInside) << ending;
    // Only eOk yields true. eViewClosed yields false even though its dialog returned true.
    EXPECT_EQ(result, ending == eOk) << ending;
    if (view) {
      EXPECT_FALSE(view->CanvasLocked()) << ending;
    }
    EXPECT_EQ(view == nullptr, ending == eViewClosed);
  }
  RegisterEffectsDialog(nullptr);
}

TEST(EffectsPreviewMapping, PicksInvertTheZoomMappingOnScrolledViews) {
  // Zoomed in, every source pixel comes back from where it is shown; zoomed out, every
  // preview pixel picked is where the picked source pixel is shown.
  for (double zoom : {0.1, 0.25, 0.5, 1.0, 1.5, 3.0, 8.0})
    for (std::int32_t scroll : {0, 7, 130}) {
      // Y is scrolled half as far as X, so the two axes are tested with different offsets.
      const TPreviewMapping m{zoom, scroll, scroll / 2};
      // x starts past scroll / zoom, so each tested source pixel lies right of the scrolled-off
      // part and has a nonnegative preview position.
      for (std::int32_t x = std::int32_t(scroll / zoom) + 1; x < 400; x += 13) {
        if (zoom >= 1) {
          ASSERT_EQ(m.FromPreviewX(m.ToPreviewX(x)), x) << zoom << " " << scroll;
          ASSERT_EQ(m.FromPreviewY(m.ToPreviewY(x)), x) << zoom << " " << scroll;
        }
        // Zoomed out, preview pixels are tested only below 200.
        if (zoom <= 1 && x < 200) {
          ASSERT_EQ(m.ToPreviewX(m.FromPreviewX(x)), x) << zoom << " " << scroll;
          ASSERT_EQ(m.ToPreviewY(m.FromPreviewY(x)), x) << zoom << " " << scroll;
        }
      }
    }
}

TEST(EffectsPreviewMapping, DisplayedAreaShowsTheSourcePixelUnderEachPoint) {
  const TBitmap source = test::PatternBitmap(40, 30, 3);
  for (const TPreviewMapping m : {TPreviewMapping{2.5, 9, 4}, TPreviewMapping{0.5, 0, 0}, TPreviewMapping{1, 35, 0}}) {
    TBitmap shown;
    RenderDisplayed(source, m, 50, 20, shown);
    // The shown area is the requested 50x20 at most, and less where the zoomed image ends first.
    // At zoom 1 scrolled 35 in X, 40 - 35 = 5 columns remain.
    EXPECT_EQ(shown.Width(), std::min<std::int32_t>(50, std::int32_t(40 * m.Zoom) - m.ScrollX));
    EXPECT_EQ(shown.Height(), std::min<std::int32_t>(20, std::int32_t(30 * m.Zoom) - m.ScrollY));
    for (std::int32_t v = 0; v < shown.Height(); ++v)
      for (std::int32_t u = 0; u < shown.Width(); ++u)
        ASSERT_EQ(shown.GetPixel(u, v), source.GetPixel(std::int32_t((u + m.ScrollX) / m.Zoom),
                                                        std::int32_t((v + m.ScrollY) / m.Zoom)));
  }
}

TEST(EffectsPageParams, StartValuesFollowTheSource) {
  TBitmap source(30, 10);
  source.Fill(RgbColor(10, 20, 30));
  TEffectParams p;
  p.Contrast = 40;
  p.Lens.Refraction = 3;
  // Contrast resets to 0 and the centre colour to the source's colour. The colour is stored blue
  // first, so RgbColor(10,20,30) reads {30,20,10}.
  ResetPageParams(epContrast, p, source);
  EXPECT_EQ(p.Contrast, 0);
  EXPECT_EQ(p.Center, (TBgrTriple{30, 20, 10}));
  ResetPageParams(epLens, p, source);
  // The lens is placed at the middle of the 30x10 source, 15,5.
  EXPECT_EQ(p.Lens.CenterX, 15);
  EXPECT_EQ(p.Lens.CenterY, 5);
  EXPECT_EQ(p.Lens.LensWidth, 5);
  EXPECT_EQ(p.Lens.LensHeight, 5);
  EXPECT_DOUBLE_EQ(p.Lens.Refraction, 1.7);
  ResetPageParams(epBumpMap, p, source);
  EXPECT_EQ(p.BumpMap.LightWidth, 5);
  EXPECT_EQ(p.BumpMap.LightColor, clWhite);
}

TEST(EffectsPageParams, HugeFilterCoefficientsWithNegativeDivisorRunClean) {
  TBitmap bmp = test::PatternBitmap(9, 7, 5);
  TEffectParams p;
  // Nine products of INT32_MAX exceed 32 bits. The call must still finish with the results checked
  // below.
  p.Filter = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, -1};
  ApplyEffectPage(epUserFilter, p, bmp, {});
  // Every sum is positive, so dividing by -1 makes every channel 0, except where all nine
  // neighbours are 0.
  for (std::int32_t y = 0; y < 7; ++y)
    for (std::int32_t x = 0; x < 9; ++x) EXPECT_EQ(bmp.GetPixel(x, y).Red, 0);
}

TEST(EffectsFourierPage, ThumbnailKeepsTheAspectAndAtLeastOnePixel) {
  // The longer side becomes 128 and the shorter is scaled in proportion, truncated, and never
  // below 1. For example, 100x60 gives 60 * 128 / 100 = 76.8, so 76, and 1000x3 gives 0.384, so 1.
  const std::pair<std::int32_t, std::int32_t> cases[][2] = {
      {{100, 60}, {128, 76}}, {{60, 100}, {76, 128}}, {{1000, 3}, {128, 1}}, {{3, 5000}, {1, 128}}, {{2, 1}, {128, 64}}};
  for (const auto& [in, out] : cases) {
    TBitmap thumb;
    SpectrumThumbnail(TBitmap(in.first, in.second), thumb);
    EXPECT_EQ(thumb.Width(), out.first) << in.first << "x" << in.second;
    EXPECT_EQ(thumb.Height(), out.second) << in.first << "x" << in.second;
  }
}

TEST(EffectsFourierPage, FullSizeFilterRefusesSpectraPastTheMemoryLimit) {
  // 8192x100 fits only with the flag set, 4096x4096 fits with it clear, and a width of 8193 does
  // not fit even with it set.
  EXPECT_TRUE(FourierFits(8192, 100, true));
  EXPECT_FALSE(FourierFits(8192, 100, false));
  EXPECT_TRUE(FourierFits(4096, 4096, false));
  EXPECT_FALSE(FourierFits(8193, 1, true));
  TBitmap wide(8193, 1);
  const TBitmap before = wide;
  // A refused apply returns false and leaves the bitmap exactly as it was.
  EXPECT_FALSE(FourierApply(wide, true, 128, std::nullopt));
  EXPECT_EQ(wide, before);
}

TEST(EffectsFourierPage, FullSizeClearScalesThePreviewRectangle) {
  TBitmap source = test::PatternBitmap(64, 40, 9);
  TFourierImage ft;
  ft.BuildSpectrum(source, fmGray);
  // The rectangle 40,44,60,80 given with preview size 128 on a 64-wide source scales by 64 / 128
  // to 20,22,30,40. That scaled rectangle is cleared directly here.
  ft.ClearRect(20, 22, 30, 40);
  TBitmap expected;
  ft.InverseToBitmap(expected);
  ASSERT_TRUE(FourierApply(source, true, 128, TRect{40, 44, 60, 80}));
  EXPECT_EQ(source, expected);
}

}  // namespace
}  // namespace pictavo
