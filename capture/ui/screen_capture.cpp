/*
 * Implements the capture component around a screen source opened once in the constructor. Each
 * public grab hands a function to Grab. Grab hides the owner window for the whole call, waits
 * Delay milliseconds, runs the function and converts its picture into bitmap_, then fills the
 * clipboard and fires OnCapture. The pointed-window and region kinds first run a modal overlay
 * over a desktop snapshot, then wait again before returning.
 */
#include "capture/ui/screen_capture.h"

#include <QWidget>

#include "capture/ui/capture_object_form.h"
#include "capture/ui/capture_rect_form.h"
#include "platform/quiet_wait.h"
#include "platform/system_clipboard.h"
#include "processing/dib.h"
#include "view/bitmap_image.h"

namespace pictavo {

namespace {

// Hides a window for as long as it lives.
class THiddenWindow {
 public:
  // Only a window that is visible now is hidden and later restored, and QPointer makes the
  // destructor skip a window deleted in the meantime.
  explicit THiddenWindow(QWidget* window) : window_(window && window->isVisible() ? window : nullptr) {
    if (window_) window_->hide();
  }
  ~THiddenWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
  }
  THiddenWindow(const THiddenWindow&) = delete;
  THiddenWindow& operator=(const THiddenWindow&) = delete;

 private:
  QPointer<QWidget> window_;
};

}  // namespace

TScreenCapture::TScreenCapture(QWidget* owner)
    : QObject(owner), owner_(owner), screen_(OpenScreenSource()), whyNot_(ScreenUnavailableReason()) {
  // Keeps whyNot_ non-empty whenever screen_ is null, so a grab without a screen always leaves a
  // reason in LastError.
  if (!screen_ && whyNot_.isEmpty()) whyNot_ = "The screen could not be opened for capture.";
}

TScreenCapture::~TScreenCapture() = default;

std::unique_ptr<TBitmap> TScreenCapture::Grab(const TKindWork& work) {
  lastError_.clear();
  if (!screen_) {
    lastError_ = whyNot_;
    return nullptr;
  }
  // Declared before the wait, so the window stays hidden through Delay and is shown again on every
  // return below, failures included.
  const THiddenWindow hidden(Minimize ? owner_->window() : nullptr);
  WaitWithoutInput(Delay);
  const TScreenGrab grab = work(*screen_);
  if (!grab) {
    lastError_ = grab.Error;
    return nullptr;
  }
  if (!QImageToBitmap(grab.Picture, bitmap_)) {
    lastError_ = "The captured picture is too large to hold.";
    return nullptr;
  }
  // The caller gets its own copy, while bitmap_ stays as LastCapture and is what PlaceOnClipboard
  // uses.
  auto result = std::make_unique<TBitmap>(bitmap_);
  if (Auto) PlaceOnClipboard();
  if (OnCapture) OnCapture(*this);
  return result;
}

std::unique_ptr<TBitmap> TScreenCapture::GrabFullScreen() {
  return Grab([](TScreenSource& screen) { return screen.Desktop(); });
}

std::unique_ptr<TBitmap> TScreenCapture::GrabForegroundWindow() {
  return Grab([](TScreenSource& screen) { return screen.ForegroundWindow(); });
}

std::unique_ptr<TBitmap> TScreenCapture::GrabWindowUnderCursor() {
  return Grab([this](TScreenSource& screen) { return PointedWindow(screen); });
}

std::unique_ptr<TBitmap> TScreenCapture::GrabRegion() {
  return Grab([this](TScreenSource& screen) { return DraggedRegion(screen); });
}

TScreenGrab TScreenCapture::PointedWindow(TScreenSource& screen) {
  // When the source cannot see other windows, the choice goes to screen.PickedByUser and no
  // overlay is shown.
  if (!screen.SeesOtherWindows()) return screen.PickedByUser();
  const TScreenGrab snapshot = screen.Desktop();
  if (!snapshot) return snapshot;
  QPoint releasedAt;
  {
    // The overlay is scoped so it is destroyed, and off the screen, before the wait and the window
    // lookup.
    TCaptureObjectForm overlay(snapshot.Picture);
    if (overlay.exec() != QDialog::Accepted) return TScreenGrab::Cancelled();
    releasedAt = overlay.ReleasePoint();
  }
  // The window released on, wherever the pointer went during the wait.
  WaitWithoutInput(Delay);
  return screen.WindowAt(releasedAt);
}

TScreenGrab TScreenCapture::DraggedRegion(TScreenSource& screen) {
  if (!screen.SeesOtherWindows()) return screen.PickedByUser();
  const TScreenGrab snapshot = screen.Desktop();
  if (!snapshot) return snapshot;
  TScreenGrab region;
  {
    // The lambda holds screen by reference, which holds because the overlay does not outlive this
    // call.
    TCaptureRectForm overlay(snapshot.Picture, [&screen](QRect area) { return screen.Area(area); });
    if (overlay.exec() != QDialog::Accepted) return TScreenGrab::Cancelled();
    region = overlay.Result();
  }
  WaitWithoutInput(Delay);
  return region;
}

void TScreenCapture::PlaceOnClipboard() {
  // Does nothing when there is no capture yet or when the clipboard cannot be opened.
  if (bitmap_.Empty()) return;
  TClipboard& clipboard = SystemClipboard();
  if (!clipboard.Open()) return;
  clipboard.Empty();
  clipboard.SetDib(BitmapToClipboardDib(bitmap_, 0, 0, 0, 0));
  clipboard.Close();
}

}  // namespace pictavo
