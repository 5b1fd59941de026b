#include "platform/screen.h"

#include <QGuiApplication>

#include "platform/screen_portal.h"
#include "platform/screen_x11.h"

namespace pictavo {

namespace {
bool OnX11() { return QGuiApplication::platformName() == "xcb"; }
bool OnWayland() { return QGuiApplication::platformName().startsWith("wayland"); }
}  // namespace

QString ScreenUnavailableReason() {
  if (OnX11()) return {};
  if (OnWayland())
    return TPortalScreen::Present() ? QString()
                                    : QString("Screen capture on Wayland needs the desktop portal, which is not running.");
  return QString("Screen capture needs an X11 display or a Wayland desktop with the screenshot portal.");
}

std::unique_ptr<TScreenSource> OpenScreenSource() {
  if (!ScreenUnavailableReason().isEmpty()) return nullptr;
  if (OnX11()) return TX11Screen::Open();
  return std::make_unique<TPortalScreen>();
}

}  // namespace pictavo
