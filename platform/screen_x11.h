#pragma once
// The screen of an X11 session, read over the program's own display connection. Windows
// are found with plain X requests; their pixels are copied from the root window, so frames
// and whatever overlaps a window come out as the user sees them.
#include <xcb/xcb.h>

#include "platform/screen.h"

namespace pictavo {

class TX11Screen : public TScreenSource {
 public:
  // Null when the program does not run on an X display.
  static std::unique_ptr<TX11Screen> Open();

  TScreenGrab Desktop() override;
  TScreenGrab ForegroundWindow() override;
  bool SeesOtherWindows() const override { return true; }
  TScreenGrab WindowAt(QPoint point) override;
  TScreenGrab Area(QRect area) override;
  TScreenGrab PickedByUser() override { return Desktop(); }

 private:
  TX11Screen(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}

  QRect RootRect() const;
  // The root's child holding the window: its frame when a window manager reparented it.
  xcb_window_t TopLevelOf(xcb_window_t window) const;
  QRect FrameRect(xcb_window_t topLevel) const;
  xcb_window_t ActiveWindow() const;
  xcb_window_t TopLevelAt(QPoint point) const;
  // Mapped, drawn on screen, and not an input-only window.
  bool Shown(xcb_window_t window) const;
  TScreenGrab WindowPicture(xcb_window_t topLevel);

  xcb_connection_t* connection_;
  xcb_window_t root_;
};

}  // namespace pictavo
