#pragma once
// The capture component: copies the whole screen, the foreground window, the window the
// user points at or a region the user drags, and hands the copy back as a bitmap. Every
// grab runs in the same frame: hide the owner window, wait, grab, clipboard, event, and
// show the window again whatever happened.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "imageio/bitmap.h"
#include "platform/screen.h"

class QWidget;

namespace pictavo {

class TScreenCapture : public QObject {
  Q_OBJECT

 public:
  // `owner` is the window Minimize hides while capturing; the component is its child.
  explicit TScreenCapture(QWidget* owner);
  ~TScreenCapture() override;

  bool Auto = true;       // also put each picture on the clipboard
  int Delay = 500;        // milliseconds before the screen is copied
  bool Minimize = true;   // hide the owner window while capturing
  std::function<void(TScreenCapture& sender)> OnCapture;  // after each successful capture
  QString Version() const { return QStringLiteral("TScreenCapture v1.0"); }

  // Empty when this session's screen can be captured; otherwise why not.
  QString UnavailableReason() const { return whyNot_; }

  // Each returns the picture, which the caller takes over, or null; LastError then says
  // why, and is empty when the user called the capture off.
  std::unique_ptr<TBitmap> GrabFullScreen();
  std::unique_ptr<TBitmap> GrabForegroundWindow();
  // The window under the point where the user releases a mouse button on the overlay.
  std::unique_ptr<TBitmap> GrabWindowUnderCursor();
  std::unique_ptr<TBitmap> GrabRegion();
  // Puts the last capture on the clipboard.
  void PlaceOnClipboard();

  QString LastError() const { return lastError_; }
  const TBitmap& LastCapture() const { return bitmap_; }

 private:
  using TKindWork = std::function<TScreenGrab(TScreenSource&)>;
  std::unique_ptr<TBitmap> Grab(const TKindWork& work);
  TScreenGrab PointedWindow(TScreenSource& screen);
  TScreenGrab DraggedRegion(TScreenSource& screen);

  QPointer<QWidget> owner_;
  std::unique_ptr<TScreenSource> screen_;
  QString whyNot_;
  TBitmap bitmap_;
  QString lastError_;
};

}  // namespace pictavo
