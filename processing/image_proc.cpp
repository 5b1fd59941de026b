#include "processing/image_proc.h"

#include <utility>

namespace pictavo {

TImageProc::~TImageProc() { Detach(); }

void TImageProc::Detach() {
  if (view_) view_->RemoveObserver(this);
  view_ = nullptr;
  image_ = nullptr;
  alpha_ = nullptr;
}

void TImageProc::SetAttachedView(TViewLink* view) {
  Detach();
  view_ = view;
  if (!view_) return;
  image_ = &view_->Image();
  alpha_ = &view_->AlphaMask();
  view_->AddObserver(this);
}

void TImageProc::SetTargetBitmap(TBitmap* bitmap) {
  if (!bitmap && view_) return;
  Detach();
  image_ = bitmap;
}

void TImageProc::ViewImageReplaced() {
  if (!view_) return;
  image_ = &view_->Image();
  alpha_ = &view_->AlphaMask();
}

void TImageProc::ViewDestroying() {
  // The view has already forgotten us; only our references to it remain.
  view_ = nullptr;
  image_ = nullptr;
  alpha_ = nullptr;
}

TColor TImageProc::Background() const { return view_ ? view_->Background() : background_; }

void TImageProc::SetBackground(TColor color) {
  if (view_)
    view_->SetBackground(color);
  else
    background_ = color;
}

void TImageProc::RecordUndo() {
  if (!image_) return;
  ClearUndo();
  if (image_->Width() >= 1 && image_->Height() >= 1) CopyBitmap(*image_, undo_);
}

void TImageProc::Undo() {
  if (!image_ || !CanUndo()) return;
  CopyBitmap(undo_, *image_);
  RefreshTarget();
}

void TImageProc::ClearUndo() {
  // A 1 x 1 undo copy stands for "none", which is why a genuine 1 x 1 image cannot be
  // undone.
  undo_ = TBitmap(1, 1, undo_.PixelFormat());
}

void TImageProc::RefreshTarget() {
  if (view_)
    view_->ImageChanged();
  else if (image_)
    image_->Modified = true;
}

void TImageProc::Commit(TBitmap& replacement) {
  // Moved, not copied: a copy would hold a third image of the result's size at once.
  const bool modified = image_->Modified;
  *image_ = std::move(replacement);
  image_->Modified = modified;
  RefreshTarget();
}

bool TImageProc::GetSelectionBounds(TSelectionBounds& bounds) const {
  bounds = {};
  if (image_) {
    bounds.Right = image_->Width();
    bounds.Bottom = image_->Height();
  }
  if (!view_ || !image_) return false;
  TImageMask& mask = view_->SelectionMask();
  // A mask left over from before a size change would point outside the image.
  if (!mask.SameSize(image_->Width(), image_->Height())) return false;
  bounds.Mask = &mask;
  if (!view_->SelectionPresent()) return false;
  if (!mask.IsEmpty()) {
    const TRect box = ClampRect({mask.X1, mask.Y1, mask.X2 + 1, mask.Y2 + 1}, image_->Width(), image_->Height());
    bounds.X1 = box.Left;
    bounds.Y1 = box.Top;
    bounds.Right = box.Right;
    bounds.Bottom = box.Bottom;
  }
  return true;
}

void TImageProc::ApplyToSelection(const std::function<void(TBitmap&, const TRect&)>& op) {
  if (!image_) return;
  TSelectionBounds sel;
  const bool selected = GetSelectionBounds(sel);
  if (!selected || !sel.HasShape()) {
    op(*image_, sel.Box());
    return;
  }
  TBitmap part;
  CopyRegion(*image_, part, sel.X1, sel.Y1, sel.Right, sel.Bottom);
  op(part, TRect{0, 0, part.Width(), part.Height()});
  MergeThroughMask(*sel.Mask, *image_, part, true, false);
}

}  // namespace pictavo
