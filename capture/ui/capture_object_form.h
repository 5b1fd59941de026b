#pragma once
// The overlay on which the user picks a window: releasing any mouse button over it closes
// it with OK and remembers where.
#include "capture/ui/screen_overlay.h"

namespace pictavo {

class TCaptureObjectForm : public TScreenOverlay {
  Q_OBJECT

 public:
  explicit TCaptureObjectForm(const QImage& snapshot);
  QPoint ReleasePoint() const { return releasePoint_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint releasePoint_;
};

}  // namespace pictavo
