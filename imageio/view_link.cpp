/*
 * Keeps a view's observer list and canvas lock count, and resizes masks to match the image.
 * THeadlessView is the windowless view that owns its image, masks, background and resolution.
 */
#include "imageio/view_link.h"

#include <algorithm>

#include "imageio/params.h"

namespace pictavo {

void TViewLink::AddObserver(TViewObserver* o) {
  // Adding an observer that is already listed does nothing, so one RemoveObserver always fully
  // detaches it.
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void TViewLink::RemoveObserver(TViewObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void TViewLink::NotifyImageReplaced() {
  // Iterating a copy lets an observer add or remove observers, itself included, from inside its
  // callback.
  const auto copy = observers_;
  for (TViewObserver* o : copy) o->ViewImageReplaced();
}

void TViewLink::NotifyDestroying() {
  // The list is emptied before any callback runs, so a second call (the base destructor's) finds
  // nothing, and removals made during ViewDestroying are harmless.
  const auto copy = std::move(observers_);
  observers_.clear();
  for (TViewObserver* o : copy) o->ViewDestroying();
}

void TViewLink::SyncMasksToImage() {
  const TBitmap& img = Image();
  TImageMask& alpha = AlphaMask();
  // The alpha mask is rebuilt only when its size or depth differs.
  if (!alpha.SameSize(img.Width(), img.Height()) || alpha.BitsPerPixel() != 8)
    alpha.ResetOpaque(img.Width(), img.Height());
  TImageMask& sel = SelectionMask();
  if (!sel.SameSize(img.Width(), img.Height()) || sel.BitsPerPixel() != 1)
    sel.Allocate(img.Width(), img.Height(), 1);
}

THeadlessView::THeadlessView() : dpiX_(DefaultDpiX()), dpiY_(DefaultDpiY()) {}

void THeadlessView::Resolution(std::int32_t& dpiX, std::int32_t& dpiY) const {
  dpiX = dpiX_;
  dpiY = dpiY_;
}

void THeadlessView::SetResolution(std::int32_t dpiX, std::int32_t dpiY) {
  dpiX_ = dpiX;
  dpiY_ = dpiY;
}

void THeadlessView::ImageChanged() {
  // Masks are resized before the count rises, so a caller that sees the new count also sees masks
  // that match the image.
  SyncMasksToImage();
  ++ChangeCount;
}

}  // namespace pictavo
