#pragma once
// The screen as the capture component sees it: the whole desktop, the foreground window,
// the window at a point and any area of it, each as a picture. On X11 we see the other
// programs' windows ourselves; on Wayland only the desktop portal may take screenshots,
// and it lets the user choose windows and areas in its own picker.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

namespace pictavo {

// A picture from the screen; without one, Error says why, and an empty Error means the
// user called the capture off.
struct TScreenGrab {
  QImage Picture;
  QString Error;
  explicit operator bool() const { return !Picture.isNull(); }
  static TScreenGrab Failed(QString why) { return {QImage(), std::move(why)}; }
  static TScreenGrab Cancelled() { return {}; }
};

class TScreenSource {
 public:
  virtual ~TScreenSource() = default;
  virtual TScreenGrab Desktop() = 0;
  // The active window with its frame.
  virtual TScreenGrab ForegroundWindow() = 0;
  // True when other programs' windows and pixels are visible to us, so the user points
  // and drags on our own overlays; false when the system's picker must be used instead.
  virtual bool SeesOtherWindows() const = 0;
  // The top-level window (with its frame) at a point of the desktop.
  virtual TScreenGrab WindowAt(QPoint point) = 0;
  virtual TScreenGrab Area(QRect area) = 0;
  // A window or area the user chooses in the system's own picker.
  virtual TScreenGrab PickedByUser() = 0;
};

// Empty when this session's screen can be captured; otherwise a sentence saying why not.
QString ScreenUnavailableReason();

// The source for this session, or null when ScreenUnavailableReason is not empty.
std::unique_ptr<TScreenSource> OpenScreenSource();

}  // namespace pictavo
