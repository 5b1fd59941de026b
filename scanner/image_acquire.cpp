/*
 * Runs a TWAIN acquisition for an I/O component, copying the image and parameters back only on
 * success, and lets the user choose the source.
 */
#include "scanner/image_acquire.h"

#include <utility>

#include "scanner/twain_routines.h"

namespace pictavo {

bool Acquire(TImageIO& io, TTwainParams& twain) {
  TBitmap* target = io.TargetBitmap();
  if (!target) return false;
  io.Aborted = false;
  io.AbortReason.clear();
  // The progress record points at the abort flag and reason just cleared, so a cancel during the
  // transfer is reported there.
  TIOProgress progress{io.OnProgress, &io, 0, 0, &io.Aborted, &io.AbortReason};
  TImageParamsFields image = io.Params;
  TBitmap bitmap(1, 1, target->PixelFormat());
  const bool done = TwainAcquire(twain, image, bitmap, &progress);
  if (done) {
    *target = std::move(bitmap);
    // Only the TImageParamsFields part of the parameters is replaced.
    static_cast<TImageParamsFields&>(io.Params) = std::move(image);
    if (TViewLink* view = io.AttachedView()) view->SetResolution(io.Params.DpiX, io.Params.DpiY);
    // Only a new image is announced: the change event marks the document modified.
    io.RefreshTarget();
  }
  return done;
}

bool SelectSource(TImageIO&, TTwainParams& twain) {
  std::string chosen;
  const bool confirmed = TwainSelectSource(twain, chosen);
  // The chosen name is applied whether or not the user confirmed.
  twain.SelectSourceByName(chosen);
  return confirmed;
}

}  // namespace pictavo
