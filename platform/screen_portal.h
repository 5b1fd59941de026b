#pragma once
// The screen of a Wayland session, through the desktop portal's Screenshot interface on
// the session bus. The portal hands back a file; the whole screen is taken without asking,
// everything else goes through the portal's own picker.
#include <QObject>
#include <QVariantMap>

#include "platform/screen.h"

namespace pictavo {

class TPortalScreen : public TScreenSource {
 public:
  // Whether the portal service runs or can be started on the session bus.
  static bool Present();

  TScreenGrab Desktop() override { return Screenshot(false); }
  TScreenGrab ForegroundWindow() override { return Screenshot(true); }
  bool SeesOtherWindows() const override { return false; }
  // The portal shows no other windows to us; callers use PickedByUser instead.
  TScreenGrab WindowAt(QPoint) override { return TScreenGrab::Failed(kPickerOnly); }
  TScreenGrab Area(QRect) override { return TScreenGrab::Failed(kPickerOnly); }
  TScreenGrab PickedByUser() override { return Screenshot(true); }

 private:
  static constexpr char kPickerOnly[] = "On this desktop only the portal's picker can choose a window or area.";
  TScreenGrab Screenshot(bool interactive);
};

// Receives the portal's answer to one request.
class TPortalAnswer : public QObject {
  Q_OBJECT

 public:
  bool Arrived = false;
  uint Code = 2;
  QVariantMap Results;

 signals:
  void Done();

 public slots:
  void Response(uint code, const QVariantMap& results);
};

}  // namespace pictavo
