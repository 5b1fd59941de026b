/*
 * Tests TImageProc's undo snapshot, its attachment to a headless view or to a bare bitmap, and its
 * progress callback. Each test builds a fresh component and points it at a view with
 * SetAttachedView or at a bitmap with SetTargetBitmap. It then runs an operation and checks the
 * image, the masks, the view's change count or the reported percentages. A view makes Image,
 * AlphaMask and Background follow that view. A bare bitmap as target drops the view and its alpha
 * mask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "processing/image_proc.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// Per the cases, a recorded snapshot is undoable only when the image has more than one pixel: 0x0
// and 1x1 give false, while 2x1 and 1x2 give true.
TEST(ImageProcUndo, CanUndoFollowsTheOneByOneRule) {
  struct Case {
    std::int32_t w, h;
    bool canUndo;
  };
  for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 1, true}, Case{1, 2, true}}) {
    TBitmap img(c.w, c.h);
    TImageProc proc;
    proc.SetTargetBitmap(&img);
    // Before RecordUndo nothing is undoable, whatever the size.
    EXPECT_FALSE(proc.CanUndo());
    proc.RecordUndo();
    EXPECT_EQ(proc.CanUndo(), c.canUndo) << c.w << "x" << c.h;
    proc.ClearUndo();
    EXPECT_FALSE(proc.CanUndo());
  }
}

// Undo keeps its snapshot, so a second Undo after another overwrite restores the same pixels
// again.
TEST(ImageProcUndo, UndoRestoresTheSameCopyEveryTime) {
  TBitmap img = PatternBitmap(4, 3);
  const TBitmap original = img;
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.RecordUndo();
  for (int round = 0; round < 2; ++round) {
    img.Fill(clBlack);
    proc.Undo();
    EXPECT_EQ(img, original) << "round " << round;
  }
}

// ResizeCanvas records its own snapshot. Undoing it must bring back the 5x4 size and pixels, and
// resize the selection and alpha masks to match.
TEST(ImageProcUndo, UndoAfterResizeCanvasRestoresSizeAndPixels) {
  THeadlessView view;
  view.Image() = PatternBitmap(5, 4);
  const TBitmap original = view.Image();
  TImageProc proc;
  proc.SetAttachedView(&view);
  proc.ResizeCanvas(9, 2);
  EXPECT_EQ(view.Image().Width(), 9);
  proc.Undo();
  EXPECT_EQ(view.Image(), original);
  EXPECT_TRUE(view.SelectionMask().SameSize(5, 4));
  EXPECT_TRUE(view.AlphaMask().SameSize(5, 4));
  // The view counts two changes: one for the resize and one for the undo.
  EXPECT_EQ(view.ChangeCount, 2);
}

// Destroying the view at the end of the inner scope clears the component's view, image and alpha
// mask pointers.
TEST(ImageProcAttachment, FollowsTheViewAndDropsItWhenDestroyed) {
  TImageProc proc;
  {
    THeadlessView view;
    view.SetBackground(clWhite);
    proc.SetAttachedView(&view);
    EXPECT_EQ(proc.Image(), &view.Image());
    EXPECT_EQ(proc.AlphaMask(), &view.AlphaMask());
    EXPECT_EQ(proc.Background(), clWhite);
    // A background set through the component is written to the view and is also kept as the stored
    // background.
    proc.SetBackground(clBlack);
    EXPECT_EQ(view.Background(), clBlack);
    EXPECT_EQ(proc.StoredBackground(), clBlack);
  }
  EXPECT_EQ(proc.AttachedView(), nullptr);
  EXPECT_EQ(proc.Image(), nullptr);
  EXPECT_EQ(proc.AlphaMask(), nullptr);
  // Every operation is a no-op without an image.
  proc.Rotate(true, 30);
  proc.MakeNegative();
  proc.Resample(10, 10, rfLanczos3);
  // CountColors with no image gives zero.
  EXPECT_EQ(proc.CountColors(), 0u);
}

// Passing nullptr to SetTargetBitmap leaves the view attached, while a real bitmap replaces it.
TEST(ImageProcAttachment, NoneAsTargetKeepsTheView) {
  THeadlessView view;
  TImageProc proc;
  proc.SetAttachedView(&view);
  proc.SetTargetBitmap(nullptr);
  EXPECT_EQ(proc.AttachedView(), &view);
  TBitmap bare(2, 2);
  proc.SetTargetBitmap(&bare);
  EXPECT_EQ(proc.AttachedView(), nullptr);
  EXPECT_EQ(proc.AlphaMask(), nullptr);
  // Flip on the bare bitmap marks that bitmap Modified and leaves the former view's change count
  // at zero.
  proc.Flip(0);
  EXPECT_TRUE(bare.Modified);
  EXPECT_EQ(view.ChangeCount, 0);
}

}  // namespace
}  // namespace pictavo

namespace pictavo {
namespace {

// Long operations report rising percentages from the component itself.
TEST(ImageProcProgress, LongOperationsReportRisingPercentages) {
  // The lambdas capture nothing, so each one converts to a plain function pointer.
  struct Case {
    const char* name;
    void (*op)(TImageProc&);
  };
  for (const Case c : {Case{"rotate", [](TImageProc& p) { p.Rotate(true, 30); }},
                       Case{"resample", [](TImageProc& p) { p.Resample(20, 70, rfBell); }},
                       Case{"negative", [](TImageProc& p) { p.MakeNegative(); }}}) {
    TBitmap img = test::PatternBitmap(40, 30);
    TImageProc proc;
    proc.SetTargetBitmap(&img);
    std::vector<int> seen;
    // Checks that the sender is the component itself, and records the percentages in the order
    // they arrive.
    proc.OnProgress = [&](void* sender, int percent) {
      EXPECT_EQ(sender, &proc);
      seen.push_back(percent);
    };
    c.op(proc);
    ASSERT_FALSE(seen.empty()) << c.name;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << c.name;
    EXPECT_GE(seen.front(), 0) << c.name;
    // The last report must reach at least 90.
    EXPECT_GE(seen.back(), 90) << c.name;
    EXPECT_LE(seen.back(), 200) << c.name;  // the row convention may pass 100 on the last rows
  }
}

}  // namespace
}  // namespace pictavo
