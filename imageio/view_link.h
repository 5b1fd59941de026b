#pragma once
// What the I/O and processing components need from the view that shows a document: its
// image, masks, background, resolution and change notifications. The Qt view implements
// it; THeadlessView serves the CLI and the tests.
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/types.h"

namespace pictavo {

class TViewObserver {
 public:
  virtual ~TViewObserver() = default;
  // The view now holds a different bitmap or mask object: re-read the references.
  virtual void ViewImageReplaced() = 0;
  // The view is going away: drop every reference to it.
  virtual void ViewDestroying() = 0;
};

class TViewLink {
 public:
  TViewLink() = default;
  TViewLink(const TViewLink&) = delete;
  TViewLink& operator=(const TViewLink&) = delete;
  virtual ~TViewLink() { NotifyDestroying(); }

  virtual TBitmap& Image() = 0;
  virtual TImageMask& AlphaMask() = 0;
  virtual TImageMask& SelectionMask() = 0;
  virtual bool SelectionPresent() const = 0;
  virtual TColor Background() const = 0;
  virtual void SetBackground(TColor color) = 0;
  virtual void Resolution(std::int32_t& dpiX, std::int32_t& dpiY) const = 0;
  virtual void SetResolution(std::int32_t dpiX, std::int32_t dpiY) = 0;
  // Repaint now, then raise the view's image-change event.
  virtual void ImageChanged() = 0;

  void AddObserver(TViewObserver* o);
  void RemoveObserver(TViewObserver* o);

  // A dialog working on a copy of the image locks the canvas while it is open, so that
  // nothing edits the image or the selection it will write its result back through.
  void LockCanvas() { ++canvasLocks_; }
  void UnlockCanvas() {
    if (canvasLocks_ > 0) --canvasLocks_;
  }
  bool CanvasLocked() const { return canvasLocks_ > 0; }

 protected:
  void NotifyImageReplaced();
  // Views call this first thing in their destructor; the base destructor calls it again
  // harmlessly.
  void NotifyDestroying();
  // After a size change the alpha mask becomes fully opaque and the selection empty.
  void SyncMasksToImage();

 private:
  std::vector<TViewObserver*> observers_;
  int canvasLocks_ = 0;
};

// A view without a window: owns its image and masks.
class THeadlessView : public TViewLink {
 public:
  THeadlessView();
  ~THeadlessView() override { NotifyDestroying(); }
  TBitmap& Image() override { return image_; }
  TImageMask& AlphaMask() override { return alpha_; }
  TImageMask& SelectionMask() override { return selection_; }
  bool SelectionPresent() const override { return !selection_.IsEmpty(); }
  TColor Background() const override { return background_; }
  void SetBackground(TColor color) override { background_ = color; }
  void Resolution(std::int32_t& dpiX, std::int32_t& dpiY) const override;
  void SetResolution(std::int32_t dpiX, std::int32_t dpiY) override;
  void ImageChanged() override;
  // Counts image-change events, for callers that want to know an edit happened.
  int ChangeCount = 0;

 private:
  TBitmap image_;
  TImageMask alpha_;
  TImageMask selection_;
  TColor background_ = clWhite;
  std::int32_t dpiX_, dpiY_;
};

}  // namespace pictavo
