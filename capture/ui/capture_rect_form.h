#pragma once
// The overlay on which the user drags the region to capture. The frozen screen shows a
// marching red and white outline; releasing the left button copies the region from the
// live screen and closes with OK.
#include <QTimer>
#include <functional>

#include "capture/outline.h"
#include "capture/ui/screen_overlay.h"
#include "platform/screen.h"

namespace pictavo {

class TCaptureRectForm : public TScreenOverlay {
  Q_OBJECT

 public:
  using TAreaGrab = std::function<TScreenGrab(QRect)>;
  // `grabArea` copies a rectangle of the live screen.
  TCaptureRectForm(const QImage& snapshot, TAreaGrab grabArea);

  // The region's picture once the form closed with OK; an empty drag gives none.
  const TScreenGrab& Result() const { return result_; }

  QTimer Timer1;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Tick();
  // Marks the band around the outline for repainting; `now` repaints before returning.
  void RepaintOutline(bool now = false);

  TAreaGrab grabArea_;
  TCapturePoint anchor_, corner_;
  bool outlineShown_ = false;
  std::uint8_t phase_ = kFirstDashPhase;
  TScreenGrab result_;
};

}  // namespace pictavo
