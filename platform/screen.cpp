#include "platform/screen.h"

#include <QGuiApplication>

#include "platform/screen_portal.h"
#include "platform/screen_x11.h"

namespace pictavo {

namespace {
bool OnX11() { return QGuiApplication::platformName() == "xcb"; }
// A Wayland desktop hides the other programs' windows even from an X11 client of its own
// X server, which sees only its fellow X11 clients: there only the portal sees the screen.
bool InWaylandSession() {
  return QGuiApplication::platformName().startsWith("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland";
}
}  // namespace

QString ScreenUnavailableReason() {
  if (InWaylandSession())
    return TPortalScreen::Present() ? QString()
                                    : QString("Screen capture on Wayland needs the desktop portal, which is not running.");
  if (OnX11()) return {};
  return QString("Screen capture needs an X11 display or a Wayland desktop with the screenshot portal.");
}

std::unique_ptr<TScreenSource> OpenScreenSource() {
  if (!ScreenUnavailableReason().isEmpty()) return nullptr;
  if (InWaylandSession()) return std::make_unique<TPortalScreen>();
  return TX11Screen::Open();
}

}  // namespace pictavo
