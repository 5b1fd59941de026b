// The component's side of the effects dialog: choosing the source, running the registered
// dialog and writing its result back.
#include "processing/effects_dialog.h"

#include <utility>

#include "processing/image_proc.h"
#include "processing/region.h"

namespace pictavo {

namespace {

// Keeps the attached view's canvas locked for as long as it lives. The view is unlocked
// only while the component still shows it: a view destroyed meanwhile is not touched.
class TCanvasLock {
 public:
  explicit TCanvasLock(const TImageProc& proc) : proc_(proc), view_(proc.AttachedView()) {
    if (view_) view_->LockCanvas();
  }
  ~TCanvasLock() {
    if (view_ && proc_.AttachedView() == view_) view_->UnlockCanvas();
  }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

 private:
  const TImageProc& proc_;
  TViewLink* view_;
};

TEffectsDialogRunner& Runner() {
  static TEffectsDialogRunner runner;
  return runner;
}

}  // namespace

void RegisterEffectsDialog(TEffectsDialogRunner runner) { Runner() = std::move(runner); }
const TEffectsDialogRunner& EffectsDialogRunner() { return Runner(); }

bool MaskCoversAll(const TImageMask& mask) {
  if (mask.IsEmpty() || mask.Width() <= 0 || mask.Height() <= 0) return false;
  if (mask.X1 > 0 || mask.Y1 > 0 || mask.X2 < mask.Width() - 1 || mask.Y2 < mask.Height() - 1) return false;
  // Any set bit of a 1-bit mask selects its pixel; an 8-bit mask blends by its value.
  const bool blends = mask.BitsPerPixel() == 8;
  for (std::int32_t y = 0; y < mask.Height(); ++y)
    for (std::int32_t x = 0; x < mask.Width(); ++x) {
      const std::uint8_t v = mask.GetPixel(x, y);
      if (blends ? v != 255 : v == 0) return false;
    }
  return true;
}

void MergeEffectsResult(TBitmap& image, TBitmap& result, const TImageMask* mask, std::int32_t left,
                        std::int32_t top) {
  // A shape whose box spans the whole image (an ellipse touching every edge) still
  // leaves its corners out, so only a mask that sets every pixel takes the whole path.
  if (mask && !mask->IsEmpty() && !MaskCoversAll(*mask)) {
    MergeThroughMask(*mask, image, result, true, false);
    return;
  }
  if (left == 0 && top == 0 && (result.Width() != image.Width() || result.Height() != image.Height())) {
    std::swap(image, result);
    return;
  }
  Blit(result, image, left, top);
}

bool TImageProc::ShowEffectsDialog(std::uint16_t pages) {
  if (!image_ || image_->PixelFormat() != pxRgb24 || (image_->Width() < 2 && image_->Height() < 2)) return false;
  const TEffectsDialogRunner& run = EffectsDialogRunner();
  if (!run) return false;
  const TCanvasLock lock(*this);
  TSelectionBounds sel;
  GetSelectionBounds(sel);
  TEffectsSession session;
  CopyRegion(*image_, session.Source, sel.X1, sel.Y1, sel.Right, sel.Bottom);
  session.Pages = pages;
  session.LockPreview = (PreviewOptions & edoLockPreview) != 0;
  session.Language = UiLanguage;
  session.Font = PreviewFont;
  session.Background = Background();
  session.Progress = Progress();
  // The document may have been closed while the dialog was open.
  if (!run(*this, session) || !image_) return false;
  RecordUndoIfAuto();
  MergeEffectsResult(*image_, session.Source, sel.HasShape() ? sel.Mask : nullptr, sel.X1, sel.Y1);
  RefreshTarget();
  return true;
}

}  // namespace pictavo
