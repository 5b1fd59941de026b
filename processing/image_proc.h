#pragma once
// The processing component: every editing command goes through one. It is attached to a
// view (or a bare bitmap), keeps a single undo copy, learns the selection from the view
// and wraps the bitmap-level operations of geometry.h, resample.h and colour_*.h with
// undo, selection handling and change notification.
#include <cstdint>
#include <functional>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/image_io.h"
#include "imageio/mask.h"
#include "imageio/progress.h"
#include "imageio/view_link.h"
#include "processing/clipboard.h"
#include "processing/colour_stats.h"
#include "processing/region.h"
#include "processing/resample.h"
#include "processing/worker_progress.h"

namespace pictavo {

// The effects' parameter records (processing/effects/).
struct TConvolutionFilter;
struct TBumpMapParams;
struct TLensParams;
struct TWaveParams;
class TFourierImage;
// The effects dialog (processing/ui/), handed to OnPreview before it is shown.
class TfrmEffects;

// The selection as an operation sees it: the box (Right and Bottom exclusive) and the
// view's selection mask, if any.
struct TSelectionBounds {
  std::int32_t X1 = 0, Y1 = 0, Right = 0, Bottom = 0;
  TImageMask* Mask = nullptr;
  TRect Box() const { return {X1, Y1, Right, Bottom}; }
  bool HasShape() const { return Mask && !Mask->IsEmpty(); }
};

class TImageProc : public TViewObserver {
 public:
  TImageProc() = default;
  ~TImageProc() override;
  TImageProc(const TImageProc&) = delete;
  TImageProc& operator=(const TImageProc&) = delete;

  // When true every editing operation records the undo copy before it changes the image.
  bool AutoUndo = true;
  TProgressEvent OnProgress;
  // The effects dialog's language, its options (TEffectsDialogOption bits) and the event
  // raised with the dialog before it is shown.
  TUiLanguage UiLanguage = ulSystem;
  std::uint8_t PreviewOptions = 0;
  // The effects dialog's font as Qt writes one (QFont::toString); empty for the default.
  std::string PreviewFont;
  std::function<void(TImageProc& sender, TfrmEffects& form)> OnPreview;
  // Where the clipboard operations go; without one they do nothing.
  TClipboard* Clipboard = nullptr;

  // --- target ---
  TViewLink* AttachedView() const { return view_; }
  void SetAttachedView(TViewLink* view);
  // A bare bitmap as the target; none while a view is attached changes nothing.
  void SetTargetBitmap(TBitmap* bitmap);
  TBitmap* Image() const { return image_; }
  TImageMask* AlphaMask() const { return alpha_; }

  // The view's background when a view is attached, else the component's own value.
  TColor Background() const;
  void SetBackground(TColor color);
  // The component's own value, whether or not a view is attached.
  TColor StoredBackground() const { return background_; }

  // --- undo (one level, no redo) ---
  virtual void RecordUndo();
  virtual void Undo();
  bool CanUndo() const { return undo_.Width() > 1 || undo_.Height() > 1; }
  void ClearUndo();
  const TBitmap& UndoCopy() const { return undo_; }

  // Repaints and raises the view's image-change event, or marks a bare bitmap modified.
  void RefreshTarget();

  // --- selection ---
  // False without a view or without a selection (the mask is still given in the second
  // case). A mask that no longer matches the image's size counts as no selection.
  bool GetSelectionBounds(TSelectionBounds& bounds) const;
  // Runs `op` limited to the selection: on a copy of the selection's box, merged back
  // through the mask, or on the image itself over the box when there is no shape.
  void ApplyToSelection(const std::function<void(TBitmap&, const TRect&)>& op);
  // The link long operations report through (Sender = this component).
  TWorkerProgress Progress() { return {OnProgress, this}; }

  // --- clipboard ---
  void CopyImageToClipboard();
  void PasteImageFromClipboard();
  void PasteIntoSelection();
  void CopySelectionToClipboard();
  void EraseSelection();

  // --- geometry ---
  void ResizeCanvas(std::int32_t width, std::int32_t height);
  // 0 mirrors left to right, anything else top to bottom.
  void Flip(std::uint8_t direction);
  // Degrees, positive counter-clockwise. Right angles are exact; others go by three
  // shears. Non-finite angles and results past the raster limits change nothing.
  void Rotate(bool antialias, double angle);
  // Nearest-neighbour rotation for every image that is not pxRgb24; the result is pxMono1.
  void RotateOneBit(double angle);
  void CropToSelection();

  // --- resampling ---
  // A negative width or height keeps the aspect ratio.
  void Resample(std::int32_t width, std::int32_t height, TResampleFilter filter);

  // --- colour ---
  void ToGrayscale();
  void MakeNegative();
  std::uint32_t CountColors();
  void ComputeHistogram(THistogram& histogram);
  void ReduceColors(int count);
  // `palette` receives `count` entries, at most two below a count of 3.
  void ReduceColorsWithPalette(int count, TBgrTriple* palette);

  // --- effects (declared by the effects units below this line) ---
  // Each works on the selection (its box, written back through its mask) or the whole
  // image, records undo first when AutoUndo is set, and does nothing unless the image is
  // pxRgb24. Positions in the parameters are relative to the selection's box.
  void ApplyConvolution(const TConvolutionFilter& filter);
  void ApplyBumpMap(const TBumpMapParams& params);
  void ApplyLens(const TLensParams& params);
  void ApplyWave(const TWaveParams& params);
  void ApplyMorphFilter(std::int32_t size, std::int32_t kind);
  // The spectrum picture, or the inverse transform, of `ft` becomes the image.
  void SpectrumToImage(const TFourierImage& ft);
  void FrequencyToImage(const TFourierImage& ft);
  // Opens the registered effects dialog on the selection's box (or the whole image) with
  // the given pages (TEffectsPage bits, bit 0 all); on OK records undo and writes the
  // result back. False without an image, for images that are not pxRgb24 or smaller than
  // 2 pixels both ways, without a registered dialog, and on Cancel.
  bool ShowEffectsDialog(std::uint16_t pages);

 private:
  void ViewImageReplaced() override;
  void ViewDestroying() override;
  void Detach();
  void RecordUndoIfAuto() {
    if (AutoUndo) RecordUndo();
  }
  // Replaces the image with `replacement` and notifies.
  void Commit(TBitmap& replacement);

  TViewLink* view_ = nullptr;
  TBitmap* image_ = nullptr;
  TImageMask* alpha_ = nullptr;
  TColor background_ = clBlack;
  TBitmap undo_;
};

}  // namespace pictavo
