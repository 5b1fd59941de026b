/*
 * Picks a wallpaper applier from XDG_CURRENT_DESKTOP and runs it. GSettings desktops go through
 * one template instance per settings row, Plasma and XFCE through their bus appliers, and any
 * other desktop through the portal.
 */
#include "platform/desktop_wallpaper.h"

#include <QStringList>

#include "platform/dbus_wallpaper.h"
#include "platform/gsettings_wallpaper.h"
#include "platform/local_file_names.h"

namespace pictavo {

namespace {

using TApply = QString (*)(const QString& picture, TWallpaperStyle style);

// Binding the row as a template argument yields a plain function per row, which fits TApply; the
// path is turned into the system's byte spelling for the Qt-free code.
template <const TGSettingsWallpaper& Row>
QString ApplyGSettings(const QString& picture, TWallpaperStyle style) {
  return QString::fromStdString(ApplyGSettingsWallpaper(Row, LocalFileName(picture), style));
}

struct TDesktop {
  const char* Name;  // as XDG_CURRENT_DESKTOP lists it
  TApply Apply;
};

// Several names share one row, since those desktops keep the same schema.
const TDesktop kDesktops[] = {
    {"GNOME", ApplyGSettings<kGnomeBackground>},     {"Unity", ApplyGSettings<kGnomeBackground>},
    {"Budgie", ApplyGSettings<kGnomeBackground>},    {"X-Cinnamon", ApplyGSettings<kCinnamonBackground>},
    {"Cinnamon", ApplyGSettings<kCinnamonBackground>}, {"MATE", ApplyGSettings<kMateBackground>},
    {"KDE", ApplyPlasmaWallpaper},                   {"XFCE", ApplyXfceWallpaper},
};

TApply ApplierForSession() {
  // The variable lists names separated by colons; names are tried in their listed order and the
  // first known one wins, case-insensitively. For "ubuntu:GNOME", "ubuntu" matches nothing and
  // GNOME's row is used.
  const QStringList running = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
  for (const QString& name : running)
    for (const TDesktop& desktop : kDesktops)
      if (name.compare(desktop.Name, Qt::CaseInsensitive) == 0) return desktop.Apply;
  // Reached when the variable is unset, empty, or names no known desktop.
  return ApplyPortalWallpaper;
}

}  // namespace

QString ApplyDesktopWallpaper(const QString& picture, TWallpaperStyle style) {
  // The desktop is looked up afresh on every call.
  return ApplierForSession()(picture, style);
}

}  // namespace pictavo
